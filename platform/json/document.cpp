#include "platform/json/document.h"

#include <simdjson.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

namespace platform::json {
namespace {

namespace dom = simdjson::dom;

static_assert(PARSER_PADDING >= simdjson::SIMDJSON_PADDING);

constexpr std::size_t MAX_DEPTH = 128;
/// Two bytes of text can be a value that takes fifty times as much memory to hold.
constexpr std::size_t MAX_VALUES = 8'000'000;

/// Judged before parsing, since the parser's own form is swollen too. Every value but the outermost follows a
/// comma or an opening bracket; to count those inside strings as well errs on the safe side.
bool has_too_many_values(std::string_view text) {
  const auto opens_value = [](char byte) { return byte == ',' || byte == '[' || byte == '{'; };
  return text.size() > MAX_VALUES && std::cmp_greater(std::ranges::count_if(text, opens_value), MAX_VALUES);
}

Document copy(dom::element element);

Document copy_array(dom::array items) {
  Document array = Document::array();
  for (const dom::element item : items) array.push_back(copy(item));
  return array;
}

Document copy_object(dom::object members) {
  Document object = Document::object();
  for (const auto [name, element] : members) {
    const auto [member, is_new] = object.emplace(name, copy(element));
    if (!is_new) *member = Document(Document::value_t::discarded);
  }
  return object;
}

Document copy(dom::element element) {
  // Every integer from 0 up is unsigned, as the document's own parser would have it.
  if (element.is_uint64()) return element.get_uint64().value_unsafe();
  switch (element.type()) {
    case dom::element_type::ARRAY: return copy_array(element.get_array().value_unsafe());
    case dom::element_type::OBJECT: return copy_object(element.get_object().value_unsafe());
    case dom::element_type::STRING: return element.get_string().value_unsafe();
    case dom::element_type::INT64: return element.get_int64().value_unsafe();
    case dom::element_type::DOUBLE: return element.get_double().value_unsafe();
    case dom::element_type::BOOL: return element.get_bool().value_unsafe();
    default: return nullptr;
  }
}

}  // namespace

Result<Document> parse_document(std::string text) {
  if (has_too_many_values(text)) return fail(Error{"The JSON document has too many values"});
  // With room behind the text the parser reads it in place.
  text.reserve(text.size() + PARSER_PADDING);
  dom::parser parser;
  dom::element root;
  simdjson::error_code error = parser.allocate(text.size(), MAX_DEPTH);
  if (error == simdjson::SUCCESS) error = parser.parse(text).get(root);
  if (error != simdjson::SUCCESS) return fail(Error{simdjson::error_message(error)});
  return copy(root);
}

}  // namespace platform::json
