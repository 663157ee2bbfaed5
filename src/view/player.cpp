/*
 * Feeds the file block by block to the code parser, whose callbacks draw on the screen or ask the
 * host at a pause; a stop answer sets stopped_, which ends the reading and mutes later drawing.
 */
#include "view/player.h"

namespace vh::view {

Player::Player(CallerScreen& screen, PauseHost* host)
    : screen_(screen), host_(host), parser_(*this) {
  screen_.set_more_hook(host_ != nullptr ? this : nullptr);
}

bool Player::Play(files::TextReader& reader) {
  while (!reader.AtEnd() && !stopped_) {
    const std::string_view block = reader.Buffered();
    parser_.Feed(block);
    reader.Consume(block.size());
  }
  if (stopped_) {
    return false;
  }
  parser_.Finish();
  screen_.Finish();
  return true;
}

void Player::Pause() {
  // The block being fed may hold more pauses after the stop, and they must not ask the host again.
  if (stopped_) {
    return;
  }
  if (host_ != nullptr && host_->AtPause() == AfterPause::kStop) {
    stopped_ = true;
    return;
  }
  screen_.RestartPage();
}

void Player::More() {
  if (!stopped_ && host_ != nullptr && host_->AtMore() == AfterPause::kStop) {
    stopped_ = true;
  }
}

void RenderFile(files::TextReader& reader, RowSink& rows) {
  CallerScreen screen(rows);
  Player player(screen, nullptr);
  player.Play(reader);  // without a host it always plays to the end
}

}  // namespace vh::view
