// The JSON library's parser and serializer are compiled once, in JsonTemplates.cpp, instead
// of in every file that parses or dumps: in the sanitizer build they were most of the cost of
// a typical source file (8-10 s of 12). Input types not listed here are still compiled where
// they are used.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#define VEXO_JSON_TEMPLATES(kind)                                                                      \
  kind template class serializer<nlohmann::json>;                                                      \
  kind template class lexer<nlohmann::json, iterator_input_adapter<const char*>>;                      \
  kind template class parser<nlohmann::json, iterator_input_adapter<const char*>>;                     \
  kind template class lexer<nlohmann::json, iterator_input_adapter<std::string::const_iterator>>;      \
  kind template class parser<nlohmann::json, iterator_input_adapter<std::string::const_iterator>>;     \
  kind template class lexer<nlohmann::json, iterator_input_adapter<std::vector<uint8_t>::iterator>>;   \
  kind template class parser<nlohmann::json, iterator_input_adapter<std::vector<uint8_t>::iterator>>;  \
  kind template class lexer<nlohmann::json,                                                            \
                            iterator_input_adapter<std::vector<uint8_t>::const_iterator>>;             \
  kind template class parser<nlohmann::json,                                                           \
                             iterator_input_adapter<std::vector<uint8_t>::const_iterator>>;            \
  kind template class lexer<nlohmann::json, input_stream_adapter>;                                     \
  kind template class parser<nlohmann::json, input_stream_adapter>;

namespace nlohmann::detail {
VEXO_JSON_TEMPLATES(extern)
}  // namespace nlohmann::detail
