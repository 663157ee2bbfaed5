/*
 * Writes a rendered display file as one web page: a heading, the picture, and for a bulletin a
 * hidden table of its calls. Each row is first shown to the bulletin reader, which may find a
 * call, the board's name or the totals in it. The first screenful of rows is held back, because
 * the head of the page depends on what was read from them; later rows are written as they come.
 * The calls gather in a table of their own until Finish, which must come last.
 */
#include "view/html_writer.h"

#include <array>

#include "platform/text/html_text.h"
#include "platform/text/phrases.h"
#include "view/glyph_text.h"

namespace vh::view {
namespace {

// The 16 VGA text colours.
constexpr std::array<const char*, 16> kVgaRgb = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

// The picture's 80 columns take 48.2 em in the monospace fonts named
// (0.6 em a glyph). The margins take up to 4% of the window's width (2% a
// side) and a desktop browser's scroll bar up to 17 px, so at 94% of the
// window in 49 em the whole picture shows without scrolling sideways, down
// to a phone's 390 px, and at its own 16 px from 834 px on.
constexpr const char* kStyle =
    "html{background:#1c1c1c;color:#aaaaaa;"
    "font-family:system-ui,-apple-system,\"Segoe UI\",Roboto,\"DejaVu Sans\",sans-serif}\n"
    "body{margin:0;padding:min(16px,2vw)}\n"
    "header{margin:0 0 12px}\n"
    "h1{margin:0;font-size:1.25rem;color:#ffffff;overflow-wrap:anywhere}\n"
    "header p{margin:4px 0 0}\n"
    "a{color:#55ffff}\n"
    "main{overflow-x:auto}\n"
    "pre.bbs{display:inline-block;margin:0;padding:0;background:#000;color:#aaaaaa;"
    "font-family:\"DejaVu Sans Mono\",\"Noto Sans Mono\",\"Liberation Mono\",\"Cascadia Mono\","
    "Consolas,Menlo,monospace;font-size:min(16px,calc(94vw / 49));line-height:1.15}\n"
    "pre.bbs span{display:inline-block;height:1.15em;vertical-align:top}\n"
    ".sr{position:absolute;width:1px;height:1px;margin:-1px;padding:0;border:0;overflow:hidden;"
    "clip-path:inset(50%);white-space:nowrap}\n";

// The page's style: the layout, a class for each colour, blinking.
std::string StyleSheet() {
  std::string style = kStyle;
  for (int i = 0; i < 16; ++i) {
    style += ".f" + std::to_string(i) + "{color:" + kVgaRgb[i] + "}";
    // Only eight background classes are needed: an attribute's top bit means blinking, which
    // leaves three bits for the background, b0 to b7, against f0 to f15 for the foreground.
    if (i < 8) {
      style += ".b" + std::to_string(i) + "{background:" + kVgaRgb[i] + "}";
    }
    style += '\n';
  }
  return style +
         ".k{animation:blink 1.07s step-end infinite}\n"
         "@keyframes blink{50%{color:transparent}}\n"
         "@media (prefers-reduced-motion:reduce){.k{animation:none}}\n";
}

}  // namespace

// Nothing is written yet, since the title may need the board's name from rows still to come.
HtmlWriter::HtmlWriter(files::ByteSink& out, OutputInfo info, Charset charset)
    : out_(out), info_(std::move(info)), charset_(charset) {}

std::string HtmlWriter::Html(std::string_view cp437) const {
  const GlyphTable& glyphs = Glyphs(charset_);
  std::string html;
  for (const char byte : cp437) {
    // The cast keeps bytes from 80h up from becoming negative indexes where char is signed.
    html += glyphs.html[static_cast<std::uint8_t>(byte)];
  }
  return html;
}

std::string HtmlWriter::Escaped(std::string_view utf8) const {
  std::string html;
  AppendHtmlUtf8(html, utf8, charset_ == Charset::kAscii);
  return html;
}

// Returns escaped HTML, ready for the page. The board's name is in CP437 bytes and goes through
// the glyph table, while the title and caption are UTF-8 and go through Escaped. The name is known
// only once the bulletin reader has met it, so this must not be called before the held rows have
// been read.
std::string HtmlWriter::Title() const {
  if (!info_.title.empty()) {
    return Escaped(info_.title);
  }
  if (bulletin_.board_name() && !bulletin_.board_name()->empty()) {
    return Html(*bulletin_.board_name()) + " " + Escaped("\u2014") + " " + Escaped(info_.caption);
  }
  return Escaped(info_.caption);
}

// Each part is left out when its value is unset; with both unset the result is empty and WriteHead
// writes no paragraph.
std::string HtmlWriter::About() const {
  std::string about;
  if (info_.made != 0) {
    about += "Made " + HtmlMadeTime(info_.made) + ".";
  }
  if (!info_.stats_page.empty()) {
    about += std::string(about.empty() ? "" : " ") + "<a href=\"" + Escaped(info_.stats_page) +
             "\">The board's statistics</a>";
  }
  return about;
}

// Runs once, from the TakeRow that fills the screenful or else from Finish. From then on TakeRow
// writes rows directly.
void HtmlWriter::WriteHead() {
  head_written_ = true;
  const std::string title = Title();
  std::string head =
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>" +
      title +
      "</title>\n"
      "<style>\n" +
      StyleSheet() +
      "</style>\n"
      "</head>\n"
      "<body>\n"
      "<header>\n"
      "<h1>" +
      title + "</h1>\n";
  if (const std::string about = About(); !about.empty()) {
    head += "<p>" + about + "</p>\n";
  }
  head += "</header>\n<main>\n";
  // A bulletin's calls are in the table below; the picture would only
  // read out its glyphs.
  head +=
      bulletin_.is_bulletin() ? "<pre class=\"bbs\" aria-hidden=\"true\">" : "<pre class=\"bbs\">";
  out_.Write(head);
  // The held rows go out in the order they came, ahead of any later row. Nothing is held after
  // this, so their memory is given back too.
  for (const Row& row : held_) {
    WriteRow(row);
  }
  held_.clear();
  held_.shrink_to_fit();
}

void HtmlWriter::TakeRow(const Row& row) {
  // The row is read before the head can be written, so even the last row of the first screenful
  // counts for the title.
  if (const std::optional<ShownCall> call = bulletin_.Read(row)) {
    AddTableRow(*call);
  }
  if (head_written_) {
    WriteRow(row);
    return;
  }
  held_.push_back(row);
  // With 25 rows to a screen, the 25th row triggers the head and is itself written from the held
  // rows. A shorter file gets its head in Finish.
  if (held_.size() == static_cast<std::size_t>(kScreenRows)) {
    WriteHead();
  }
}

void HtmlWriter::WriteRow(const Row& row) {
  line_.clear();
  const GlyphTable& glyphs = Glyphs(charset_);
  // The outer loop does not step `i`; the inner one does, and always takes at least the cell whose
  // colour it began with. Attribute 9Eh, for example, gives the classes "f14 b1 k": foreground 14,
  // background 1, blinking.
  for (int i = 0; i < kScreenCols;) {
    const std::uint8_t attr = row[i].attr;
    line_ += "<span class=\"f" + std::to_string(attr & 0x0F) + " b" +
             std::to_string((attr >> 4) & 7) + ((attr & 0x80) != 0 ? " k\">" : "\">");
    for (; i < kScreenCols && row[i].attr == attr; ++i) {
      line_ += glyphs.html[row[i].glyph];
    }
    line_ += "</span>";
  }
  line_ += '\n';
  out_.Write(line_);
}

// Makes the finished table row at once, so only its HTML has to be kept. The call's fields are
// CP437 bytes and are escaped by Html.
void HtmlWriter::AddTableRow(const ShownCall& call) {
  std::string tr = "<tr><th scope=\"row\">" + Html(call.name) + "</th>";
  for (const std::string* field : {&call.location, &call.speed, &call.uploads, &call.downloads,
                                   &call.messages, &call.minutes, &call.on, &call.off}) {
    tr += "<td>" + Html(*field) + "</td>";
  }
  tr += "<td>" + Html(HowEndedWords(call.ended)) + "</td></tr>\n";
  // The key is the call's number with its highest byte first, so that comparing keys byte by byte
  // gives the order of reading: call 258 ends in 01h 02h and sorts after call 255, which ends in
  // 00h FFh.
  std::string key(8, '\0');
  for (int k = 0; k < 8; ++k) {
    key[k] = static_cast<char>(calls_ >> (56 - 8 * k));
  }
  table_.Add(key, tr);
  ++calls_;
}

void HtmlWriter::WriteTable() {
  std::string caption = "The calls of the bulletin";
  // The bulletin's own totals are preferred; without them the caption gives just the number of
  // calls read from the rows.
  if (const std::optional<ShownTotals>& totals = bulletin_.totals()) {
    caption += ": " + Plural(totals->calls, "call", "calls") + ", " +
               Plural(totals->minutes, "minute", "minutes") + ", " +
               Plural(totals->new_users, "new user", "new users");
  } else {
    caption += ": " + Plural(std::to_string(calls_), "call", "calls");
  }
  // Hidden in a box of its own: a table is never narrower than its
  // content, and would widen the page.
  out_.Write("<div class=\"sr\">\n<table>\n<caption>" + caption +
             "</caption>\n"
             "<thead><tr><th scope=\"col\">Name</th><th scope=\"col\">Location</th>"
             "<th scope=\"col\">Speed</th><th scope=\"col\">Uploads</th>"
             "<th scope=\"col\">Downloads</th><th scope=\"col\">Messages</th>"
             "<th scope=\"col\">Minutes</th><th scope=\"col\">On</th><th scope=\"col\">Off</th>"
             "<th scope=\"col\">Ended</th></tr></thead>\n"
             "<tbody>\n");
  // The rows were escaped when they were added, so they go out as they stand.
  table_.ForEach([&](std::string_view, std::string_view tr) { out_.Write(tr); });
  out_.Write("</tbody>\n</table>\n</div>\n");
}

void HtmlWriter::Finish() {
  // A file of fewer than 25 rows, even an empty one, still needs its head and its held rows before
  // the picture is closed.
  if (!head_written_) {
    WriteHead();
  }
  out_.Write("</pre>\n");
  if (bulletin_.is_bulletin()) {
    WriteTable();
  }
  out_.Write("</main>\n</body>\n</html>\n");
  out_.Commit();
}

}  // namespace vh::view
