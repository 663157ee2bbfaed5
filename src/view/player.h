#pragma once

#include "platform/files/reading/text_reader.h"
#include "view/caller_screen.h"
#include "view/display_codes.h"

namespace vh::view {

/// What a viewer does where the BBS would wait for the caller.
/// What the file's reader wants after a pause.
enum class AfterPause { kGoOn, kStop };

class PauseHost {
 public:
  virtual ~PauseHost() = default;
  /// "@PAUSE@": the file asks for a key.
  virtual AfterPause AtPause() = 0;
  /// A screenful has gone by with page pauses on (no "@NOPAUSE@" yet).
  virtual AfterPause AtMore() = 0;
};

/// Plays a display file onto a caller's screen: text and colours drawn,
/// "@CLS@" clearing it, the pauses handed to a host (none without one).
class Player : public CodeHandler, public CallerScreen::MoreHook {
 public:
  Player(CallerScreen& screen, PauseHost* host);
  /// Reads the whole file (up to a Ctrl-Z) and finishes the screen: true.
  /// When the host stops at a pause, the rest of the file is neither read
  /// nor drawn: false.
  bool Play(files::TextReader& reader);

  void Text(std::string_view bytes) override {
    if (!stopped_) {
      screen_.Text(bytes);
    }
  }
  void Colour(std::uint8_t attr) override { screen_.SetAttr(attr); }
  void ClearScreen() override {
    if (!stopped_) {
      screen_.Clear();
    }
  }
  void Pause() override;
  void NoPause() override { screen_.set_more_hook(nullptr); }
  void More() override;

 private:
  CallerScreen& screen_;
  PauseHost* host_;
  CodeParser parser_;
  bool stopped_ = false;  // the host stopped at a pause
};

/// Renders a whole display file into `rows`, without pauses.
void RenderFile(files::TextReader& reader, RowSink& rows);

}  // namespace vh::view
