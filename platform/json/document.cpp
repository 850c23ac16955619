#include "platform/json/document.h"

#include <simdjson.h>

#include <nlohmann/json.hpp>

namespace platform::json {
namespace {

namespace dom = simdjson::dom;

constexpr std::size_t MAX_DEPTH = 128;
/// Two bytes of text can be a value that takes fifty times as much memory to hold.
constexpr std::size_t MAX_VALUES = 8'000'000;

/// Copies the parser's values into a document.
class Copier {
 public:
  Result<Document> copy(dom::element element) {
    if (++values_ > MAX_VALUES) return fail(Error{"The JSON document has too many values"});
    switch (element.type()) {
      case dom::element_type::ARRAY: return copy_array(element.get_array().value_unsafe());
      case dom::element_type::OBJECT: return copy_object(element.get_object().value_unsafe());
      case dom::element_type::STRING: return Document(element.get_string().value_unsafe());
      case dom::element_type::INT64:
      case dom::element_type::UINT64: return copy_integer(element);
      case dom::element_type::DOUBLE: return Document(element.get_double().value_unsafe());
      case dom::element_type::BOOL: return Document(element.get_bool().value_unsafe());
      default: return Document(nullptr);
    }
  }

 private:
  /// Every integer from 0 up is unsigned, as the document's own parser would have it.
  static Document copy_integer(dom::element element) {
    if (element.is_uint64()) return element.get_uint64().value_unsafe();
    return element.get_int64().value_unsafe();
  }

  Result<Document> copy_array(dom::array items) {
    Document array = Document::array();
    for (const dom::element item : items) array.push_back(TRY(copy(item)));
    return array;
  }

  Result<Document> copy_object(dom::object members) {
    Document object = Document::object();
    for (const auto [name, element] : members) {
      Document value = TRY(copy(element));
      const auto [member, is_new] = object.emplace(name, std::move(value));
      if (!is_new) *member = Document(Document::value_t::discarded);
    }
    return object;
  }

  std::size_t values_ = 0;
};

}  // namespace

Result<Document> parse_document(std::string text) {
  // With room behind the text the parser reads it in place.
  text.reserve(text.size() + simdjson::SIMDJSON_PADDING);
  dom::parser parser;
  dom::element root;
  simdjson::error_code error = parser.allocate(text.size(), MAX_DEPTH);
  if (error == simdjson::SUCCESS) error = parser.parse(text).get(root);
  if (error != simdjson::SUCCESS) return fail(Error{simdjson::error_message(error)});
  return Copier().copy(root);
}

}  // namespace platform::json
