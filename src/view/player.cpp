#include "view/player.h"

namespace vh::view {

Player::Player(CallerScreen& screen, PauseHost* host)
    : screen_(screen), host_(host), parser_(*this) {
  screen_.set_more_hook(host_ != nullptr ? this : nullptr);
}

void Player::Play(dos::TextReader& reader) {
  while (!reader.AtEnd()) {
    const std::string_view block = reader.Buffered();
    parser_.Feed(block);
    reader.Consume(block.size());
  }
  parser_.Finish();
  screen_.Finish();
}

void Player::Pause() {
  if (host_ != nullptr) {
    host_->AtPause();
  }
  screen_.RestartPage();
}

void Player::More() {
  if (host_ != nullptr) {
    host_->AtMore();
  }
}

void RenderFile(dos::TextReader& reader, RowSink& rows) {
  CallerScreen screen(rows);
  Player player(screen, nullptr);
  player.Play(reader);
}

}  // namespace vh::view
