// Reading a PDF file back with poppler's tools (pdftotext, pdffonts,
// pdfinfo), and the pages that text printer output stands for, to compare
// the two.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

// Why the PDF tests cannot run here (the program was built without PDF,
// or poppler's tools are missing); empty when they can.
std::string pdf_tests_cannot_run(bool program_has_pdf);

// A page as lines of UTF-8 text, trailing blanks cut and the blank lines
// at the page's end dropped.
using TextPage = std::vector<std::string>;

// The pages of a PDF file of 80 columns and 66 lines inside half-inch
// margins, as `pdftotext -bbox` reads them: each word it finds is put back
// at the column and line where its box stands.
std::vector<TextPage> pdf_text_pages(const std::filesystem::path& pdf);

// The pages of printer output (UTF-8 with CR, LF and FF) on paper of 66
// lines: LF ends a line, FF or a 66th line ends a page, CR returns to the
// line's start; pages with nothing but blanks on them are left out.
std::vector<TextPage> printed_pages(const std::string& printer_output);

struct PdfFont {
  std::string name;
  std::string type;
  bool embedded = false;
};
// The fonts `pdffonts` lists.
std::vector<PdfFont> pdf_fonts(const std::filesystem::path& pdf);

// The fields `pdfinfo` prints ("Title", "Creator", "Pages", "Page size" ...).
std::map<std::string, std::string> pdf_info(const std::filesystem::path& pdf);

}  // namespace testing_support
