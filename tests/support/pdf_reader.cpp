/*
 * Turns a PDF and plain printer output into the same form, pages of text lines, so that tests can
 * compare them. The PDF side runs poppler's tools through the shell and parses what they print;
 * the text side splits a string at line and page ends. Both drop blank lines at the end of a page.
 * A text or font reading whose tool fails gives an empty list, so a test should first ask whether
 * the tools are there.
 */
#include "support/pdf_reader.h"

#include <cmath>
#include <cstring>
#include <regex>
#include <sstream>
#include <utility>

#include "support/tmux.h"

namespace testing_support {

namespace {

std::string rtrim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
  return s;
}

void drop_blank_tail(TextPage& page) {
  while (!page.empty() && page.back().empty()) page.pop_back();
}

// The name goes into the shell command unquoted, so it must be a plain command word.
bool tool_installed(const char* name) {
  return run_command(std::string("command -v ") + name + " >/dev/null 2>&1").ok();
}

}  // namespace

std::string pdf_tests_cannot_run(bool program_has_pdf) {
  if (!program_has_pdf) return "the program was built without PDF (cairo was not found)";
  for (const char* tool : {"pdftotext", "pdffonts", "pdfinfo"})
    if (!tool_installed(tool))
      return std::string(tool) + " is not installed (poppler-utils): the PDF is not read back";
  return {};
}

std::vector<TextPage> pdf_text_pages(const std::filesystem::path& pdf) {
  const CommandRun run =
      run_command("pdftotext -bbox -enc UTF-8 " + shell_quote(pdf.string()) + " - 2>/dev/null");
  std::vector<TextPage> pages;
  if (!run.ok()) return pages;
  static const std::regex page_re(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
  static const std::regex word_re(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)">(.*)</word>)re");
  // Half an inch in points. A page 612 wide and 792 high gives columns of (612 - 72) / 80 = 6.75
  // and lines of (792 - 72) / 66 = 10.9 points.
  constexpr double kMargin = 36;
  double pitch = 0;
  double line_height = 0;
  std::istringstream in(run.out);
  std::string line;
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_search(line, m, page_re)) {
      pitch = (std::stod(m[1]) - 2 * kMargin) / 80;
      line_height = (std::stod(m[2]) - 2 * kMargin) / 66;
      pages.emplace_back();
    } else if (std::regex_search(line, m, word_re) && !pages.empty()) {
      const double x = std::stod(m[1]);
      const double middle = (std::stod(m[2]) + std::stod(m[3])) / 2;
      // Rounding absorbs small shifts of a word's left edge: x 103.5 at a pitch of 6.75 is column
      // 10, and so is 103.
      const auto col = static_cast<std::size_t>(std::lround((x - kMargin) / pitch));
      // The middle of the box is used because its top or bottom may reach into a neighbouring
      // line.
      const auto row = static_cast<std::size_t>(std::floor((middle - kMargin) / line_height));
      std::string word = m[4];
      // The ampersand must come last: "&amp;lt;" stands for the text "&lt;" and would otherwise be
      // decoded twice, to "<".
      for (const auto& [escaped, plain] : {std::pair<const char*, const char*>{"&lt;", "<"},
                                           {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"},
                                           {"&amp;", "&"}}) {
        for (std::size_t at; (at = word.find(escaped)) != std::string::npos;)
          word.replace(at, std::strlen(escaped), plain);
      }
      TextPage& page = pages.back();
      if (page.size() <= row) page.resize(row + 1);
      // Columns count characters, not UTF-8 bytes.
      std::string& text = page[row];
      // Counts the characters already on the line up to col; a byte of the form 10xxxxxx continues
      // the one before it and is not counted.
      std::size_t chars = 0;
      std::size_t at = 0;
      while (at < text.size() && chars < col) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
        ++chars;
      }
      // With "Total" on the line and a word for column 8, three blanks are added. A line already
      // that long gets the word straight at its end.
      if (chars < col) text.append(col - chars, ' ');
      text += word;
    }
  }
  for (TextPage& page : pages) drop_blank_tail(page);
  return pages;
}

std::vector<TextPage> printed_pages(const std::string& printer_output) {
  constexpr std::size_t kLines = 66;
  std::vector<TextPage> pages;
  TextPage page;
  std::string line;
  auto end_page = [&] {
    // Also takes text not yet ended by a line feed. After a full page this adds an empty 67th
    // line, which the trimming removes.
    page.push_back(rtrim(line));
    line.clear();
    drop_blank_tail(page);
    if (!page.empty()) pages.push_back(page);
    page.clear();
  };
  for (const char c : printer_output) {
    if (c == '\n') {
      page.push_back(rtrim(line));
      line.clear();
      // A form feed right after the 66th line then ends an empty page, which is left out, so the
      // page is not counted twice.
      if (page.size() == kLines) end_page();
    } else if (c == '\f') {
      end_page();
    } else if (c != '\r') {
      line += c;
    }
  }
  // The last page may end without a form feed.
  end_page();
  return pages;
}

std::vector<PdfFont> pdf_fonts(const std::filesystem::path& pdf) {
  const CommandRun run = run_command("pdffonts " + shell_quote(pdf.string()) + " 2>&1");
  std::vector<PdfFont> fonts;
  if (!run.ok()) return fonts;
  // name type encoding emb sub uni object ID, after two lines of headings.
  std::istringstream in(run.out);
  std::string line;
  for (int n = 0; std::getline(in, line); ++n) {
    if (n < 2) continue;
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    // The type can be two words ("CID TrueType"), so the flags are counted
    // from the end: emb sub uni, then the object number and its generation.
    if (w.size() < 7) continue;
    // For a line of nine words, name, CID, TrueType, encoding, three flags and two numbers, emb is
    // 4. The type is then words 1 and 2, and word 3, the encoding, is left out.
    const std::size_t emb = w.size() - 5;
    PdfFont font;
    font.name = w[0];
    font.embedded = w[emb] == "yes";
    for (std::size_t i = 1; i + 1 < emb; ++i) font.type += (i > 1 ? " " : "") + w[i];
    fonts.push_back(font);
  }
  return fonts;
}

std::map<std::string, std::string> pdf_info(const std::filesystem::path& pdf) {
  const CommandRun run = run_command("pdfinfo " + shell_quote(pdf.string()) + " 2>&1");
  std::map<std::string, std::string> info;
  std::istringstream in(run.out);
  std::string line;
  while (std::getline(in, line)) {
    // Split at the first colon, because values such as times contain colons themselves. "Pages:
    // 3" becomes "Pages" with "3".
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::size_t value = line.find_first_not_of(' ', colon + 1);
    info[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
  }
  return info;
}

}  // namespace testing_support
