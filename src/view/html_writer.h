#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/spool/spool.h"
#include "platform/files/writing/byte_sink.h"
#include "view/bulletin_calls.h"
#include "view/format.h"
#include "view/format_writer.h"

namespace vh::view {

/// One self-contained UTF-8 HTML page: a heading with the page's title
/// (the board's name and the caption, when the file's title bar names the
/// board), when the picture was made and a link to the statistics' page;
/// then the rows in a <pre> of 80 columns, each run of one colour a <span>
/// with the 16 VGA colours as classes, blinking by a CSS animation, the
/// whole scaled down to fit a narrower window (a phone's) and at its own
/// size from 834 px on. For a bulletin (BulletinReader) the picture is
/// hidden from screen readers, which read its calls and totals from a
/// table that is hidden from the eye instead. The first screenful of rows waits until
/// the title is known; the table's rows wait in a spool, so memory stays
/// the same whatever the size of the file.
class HtmlWriter : public FormatWriter {
 public:
  /// The texts of `info` are UTF-8; they are escaped here.
  HtmlWriter(files::ByteSink& out, OutputInfo info, Charset charset = Charset::kUtf8);
  void TakeRow(const Row& row) override;
  void Finish() override;

 private:
  void WriteHead();
  // The head's parts: the page's title, and the line under it (when the
  // file was made, the link to the statistics), both escaped.
  std::string Title() const;
  std::string About() const;
  // UTF-8 text escaped for the page in its charset.
  std::string Escaped(std::string_view utf8) const;
  void WriteRow(const Row& row);
  void AddTableRow(const ShownCall& call);
  void WriteTable();
  // Code page 437 bytes as escaped HTML text.
  std::string Html(std::string_view cp437) const;

  files::ByteSink& out_;
  OutputInfo info_;
  Charset charset_;
  BulletinReader bulletin_;
  std::vector<Row> held_;  // the rows before the head is written
  bool head_written_ = false;
  std::string line_;
  files::Spool table_;  // the calls' table rows, by their number
  std::uint64_t calls_ = 0;
};

}  // namespace vh::view
