// A small writer of comma-separated values as RFC 4180 has them: fields
// separated by commas, records ended by CR LF, a field quoted when it holds
// a comma, a double quote, CR or LF, with its double quotes doubled. Every
// other field is written exactly as it stands (leading zeros, blanks).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app::csv {

std::string field(std::string_view text);
// The fields of one record, ended by CR LF.
std::string row(const std::vector<std::string>& fields);

}  // namespace app::csv
