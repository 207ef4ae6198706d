// Fixed-field line output: layouts of literals, blanks, line ends and
// fixed-width fields, turned into records (one record is one line) and sent
// to a destination.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace kalven::textio {

// One item of a layout. Layouts are constant data built from the helpers below.
struct LayoutItem {
  enum class Kind : uint8_t {
    literal,  // characters appended unchanged
    blanks,   // nX: `count` blanks
    slash,    // `/`: end the record, start an empty one
    dollar,   // `$`, last item only: leave the record open for an answer
    real,     // Fw.d: `count` is w, `decimals` is d
    text,     // Aw: `count` is w
    group,    // r( ... ): the next `decimals` items are processed `count` times
  };
  Kind kind;
  std::string_view literal{};
  int32_t count = 0;
  int32_t decimals = 0;
};

constexpr LayoutItem lit(std::string_view text) { return {LayoutItem::Kind::literal, text}; }
constexpr LayoutItem X(int32_t blanks) { return {LayoutItem::Kind::blanks, {}, blanks}; }
constexpr LayoutItem F(int32_t width, int32_t decimals) { return {LayoutItem::Kind::real, {}, width, decimals}; }
constexpr LayoutItem A(int32_t width) { return {LayoutItem::Kind::text, {}, width}; }
constexpr LayoutItem repeat(int32_t times, int32_t items) { return {LayoutItem::Kind::group, {}, times, items}; }
inline constexpr LayoutItem slash{LayoutItem::Kind::slash};
inline constexpr LayoutItem dollar{LayoutItem::Kind::dollar};

using Layout = std::span<const LayoutItem>;

// A value consumed by an F field (a real) or an A field (a text).
using FieldValue = std::variant<float, std::string_view>;

// A destination of records: the console or the report file.
class RecordSink {
 public:
  // Sends one record; `left_open` when the layout ended with `$`.
  virtual void send_record(std::string_view record, bool left_open) = 0;

 protected:
  ~RecordSink() = default;
};

// Sends every record to two sinks in turn, the first then the second: a
// layout rendered once for two destinations.
class RecordTee final : public RecordSink {
 public:
  RecordTee(RecordSink& first, RecordSink& second) : first_(first), second_(second) {}
  void send_record(std::string_view record, bool left_open) override {
    first_.send_record(record, left_open);
    second_.send_record(record, left_open);
  }

 private:
  RecordSink& first_;
  RecordSink& second_;
};

// Processes the whole layout once, consuming values from the left, and sends
// its records to the sink. Processing stops at a field with no value left;
// items after the last field are still processed.
void write_layout(RecordSink& sink, Layout layout, std::span<const FieldValue> values);

inline void write_layout(RecordSink& sink, Layout layout, std::initializer_list<FieldValue> values = {}) {
  write_layout(sink, layout, std::span<const FieldValue>(values.begin(), values.size()));
}

// Renders x in an Fw.d field: exactly `width` characters, the exact binary
// value rounded to `decimals` places with ties to even, no sign on a value
// that rounds to zero, asterisks when it does not fit, NaN and infinities
// spelled out when they fit. Widths up to kMaxRealWidth and up to
// kMaxRealDecimals decimals are supported.
inline constexpr int32_t kMaxRealWidth = 20;
inline constexpr int32_t kMaxRealDecimals = 9;
std::string render_real(float x, int32_t width, int32_t decimals);

// Renders a text in an Aw field: a short text right-justified, a long one cut.
std::string render_text(std::string_view text, int32_t width);

}  // namespace kalven::textio
