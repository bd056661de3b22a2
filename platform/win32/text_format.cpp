// The printf-style formatter of text.h, for char16_t format strings.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/win32/codepage.h"
#include "platform/win32/text.h"

namespace kv::text {
namespace {

// The length modifier after parsing; for integers Wide and Default both mean 32 bits, and Wide
// only matters for choosing wide text in %S and %C.
enum class Size { Default, Char, Short, Long64, SizeT, LongDouble, Wide };

// One parsed conversion; all flags start off and the width starts at 0, so a plain "%d" adds no
// padding.
struct Spec {
  bool left = false, plus = false, space = false, alt = false, zero = false;
  int width = 0;
  int precision = -1;  // -1: none given
  Size size = Size::Default;
  char16_t conversion = 0;
};

// va_list may be an array type; wrapping it keeps every helper reading the
// same list.
struct Args {
  std::va_list list;
};

// Writes prefix (sign, "0x") and body into `out`, padded to the width.
void emit(std::u16string& out, const Spec& spec, std::u16string_view prefix, std::u16string_view body,
          bool zeroPadAllowed) {
  std::size_t len = prefix.size() + body.size();
  // Padding counts prefix and body together: width 6 with prefix "-" and body "42" gives 3 pad
  // units.
  std::size_t pad = spec.width > 0 && static_cast<std::size_t>(spec.width) > len ? spec.width - len : 0;
  if (spec.left) {
    out.append(prefix).append(body).append(pad, u' ');
  } else if (spec.zero && zeroPadAllowed) {
    out.append(prefix).append(pad, u'0').append(body);
  } else {
    out.append(pad, u' ').append(prefix).append(body);
  }
}

std::u16string narrowToWide(const char* s, std::size_t size) {
  // Converts through the ANSI code page (CP_ACP) using the codepage.h helper; used for %S, %C and
  // the 'h' forms.
  return kv::win32::toWide(std::string_view(s, size), CP_ACP);
}

void formatInteger(std::u16string& out, const Spec& spec, Args& args) {
  char16_t conv = spec.conversion;
  bool isSigned = conv == u'd' || conv == u'i';
  bool negative = false;
  std::uint64_t magnitude = 0;
  if (isSigned) {
    std::int64_t v;
    switch (spec.size) {
      case Size::Char:
        // Char and short arguments arrive promoted to int, so they are read as int and then
        // narrowed to their low bits.
        v = static_cast<signed char>(va_arg(args.list, int));
        break;
      case Size::Short:
        v = static_cast<short>(va_arg(args.list, int));
        break;
      case Size::Long64:
        v = va_arg(args.list, long long);
        break;
      case Size::SizeT:
        // 'z', 't' and 'I' read the signed ptrdiff_t for %d and %i, and size_t for the unsigned
        // conversions.
        v = va_arg(args.list, std::ptrdiff_t);
        break;
      default:
        v = va_arg(args.list, int);
        break;
    }
    negative = v < 0;
    // Negating in unsigned arithmetic gives the correct magnitude even for INT64_MIN, whose
    // negation does not fit in int64.
    magnitude = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  } else {
    switch (spec.size) {
      case Size::Char:
        magnitude = static_cast<unsigned char>(va_arg(args.list, unsigned));
        break;
      case Size::Short:
        magnitude = static_cast<unsigned short>(va_arg(args.list, unsigned));
        break;
      case Size::Long64:
        magnitude = va_arg(args.list, unsigned long long);
        break;
      case Size::SizeT:
        magnitude = va_arg(args.list, std::size_t);
        break;
      default:
        magnitude = va_arg(args.list, unsigned);
        break;
    }
  }
  unsigned base = conv == u'o' ? 8 : (conv == u'x' || conv == u'X') ? 16 : 10;
  const char* digits = conv == u'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  std::u16string body;
  // Digits come out lowest first; a zero magnitude produces none here and is left to the precision
  // rule below.
  for (std::uint64_t v = magnitude; v != 0; v /= base)
    body.insert(body.begin(), static_cast<char16_t>(digits[v % base]));
  std::size_t minDigits = spec.precision < 0 ? 1 : static_cast<std::size_t>(spec.precision);
  // No precision means at least one digit, and an explicit precision pads with zeros; precision 0
  // with value 0 leaves the body empty, so "%.0d" of 0 prints nothing.
  if (body.size() < minDigits) body.insert(0, minDigits - body.size(), u'0');
  std::u16string prefix;
  if (isSigned) {
    if (negative)
      prefix = u"-";
    else if (spec.plus)
      prefix = u"+";
    else if (spec.space)
      prefix = u" ";
  } else if (spec.alt && base == 8 && (body.empty() || body[0] != u'0')) {
    // '#' with octal adds a leading zero only when the digits do not already start with one: 8
    // gives "010" and 0 stays "0".
    body.insert(body.begin(), u'0');
  } else if (spec.alt && base == 16 && magnitude != 0) {
    // '#' with hex adds "0x" or "0X" only for a nonzero value: "%#x" of 255 gives "0xff", of 0
    // gives "0".
    prefix = conv == u'X' ? u"0X" : u"0x";
  }
  // An explicit precision turns off zero padding: "%08.3d" of 5 pads with spaces to "     005".
  emit(out, spec, prefix, body, spec.precision < 0);
}

void formatFloat(std::u16string& out, const Spec& spec, Args& args) {
  // 'L' reads a long double and narrows it; otherwise a double is read, which is what float
  // arguments were promoted to.
  double v =
      spec.size == Size::LongDouble ? static_cast<double>(va_arg(args.list, long double)) : va_arg(args.list, double);
  char16_t conv = spec.conversion;
  // Setting bit 0x20 maps 'F', 'E', 'G' and 'A' to lower case; `upper` records whether the
  // conversion was a capital.
  char16_t lower = conv | 0x20;
  bool upper = conv != lower;
  std::u16string prefix;
  // The sign comes from the sign bit, so -0.0 prints with '-', and it is kept in the prefix so
  // zero padding can go between sign and digits.
  if (std::signbit(v))
    prefix = u"-";
  else if (spec.plus)
    prefix = u"+";
  else if (spec.space)
    prefix = u" ";
  double magnitude = std::fabs(v);
  std::u16string body;
  bool finite = std::isfinite(magnitude);
  if (!finite) {
    // Infinity and NaN are never zero-padded, because `finite` is passed to emit as
    // zeroPadAllowed.
    body = std::isnan(magnitude) ? u"nan" : u"inf";
  } else {
    std::chars_format format = lower == u'f'   ? std::chars_format::fixed
                               : lower == u'e' ? std::chars_format::scientific
                               : lower == u'g' ? std::chars_format::general
                                               : std::chars_format::hex;
    int precision = spec.precision < 0 ? 6 : spec.precision;
    // 64 units plus the precision covers most results; the loop below doubles the buffer whenever
    // to_chars reports it too small.
    std::string buf(64 + static_cast<std::size_t>(precision), '\0');
    for (;;) {
      // Without a precision, %a uses to_chars' shortest exact hex form; the other conversions
      // default to 6.
      auto r = lower == u'a' && spec.precision < 0
                   ? std::to_chars(buf.data(), buf.data() + buf.size(), magnitude, format)
                   : std::to_chars(buf.data(), buf.data() + buf.size(), magnitude, format, precision);
      if (r.ec == std::errc()) {
        buf.resize(static_cast<std::size_t>(r.ptr - buf.data()));
        break;
      }
      buf.resize(buf.size() * 2);  // only %f of a huge value needs more
    }
    // '#' forces a decimal point for %f and %e: "%#.0f" of 3 gives "3.", and "%#.0e" of 3 turns
    // "3e+00" into "3.e+00".
    if (spec.alt && (lower == u'f' || lower == u'e') && buf.find('.') == std::string::npos) {
      std::size_t at = lower == u'e' ? buf.find('e') : buf.size();
      buf.insert(at, 1, '.');
    }
    // to_chars' hex form has no "0x", so it is appended to the prefix, after any sign.
    if (lower == u'a') prefix += u"0x";
    body.assign(buf.begin(), buf.end());
  }
  // Capital conversions upper-case every letter of the body (hex digits, 'p', 'e', "inf", "nan")
  // and turn 'x' in the prefix into 'X'.
  if (upper)
    for (auto& c : body)
      if (c >= u'a' && c <= u'z') c -= 32;
  if (upper)
    for (auto& c : prefix)
      if (c == u'x') c = u'X';
  emit(out, spec, prefix, body, finite);
}

void formatText(std::u16string& out, const Spec& spec, Args& args) {
  // Narrow text is chosen by 'h' or "hh", or by %S and %C unless 'l' or 'w' asks for wide.
  bool narrow = spec.size == Size::Char || spec.size == Size::Short ||
                ((spec.conversion == u'S' || spec.conversion == u'C') && spec.size != Size::Wide);
  bool single = spec.conversion == u'c' || spec.conversion == u'C';
  std::u16string body;
  if (single) {
    // The character arrives promoted to int; the narrow form keeps its low byte and converts that
    // one byte through the code page.
    int c = va_arg(args.list, int);
    if (narrow) {
      char byte = static_cast<char>(c);
      body = narrowToWide(&byte, 1);
    } else {
      body.assign(1, static_cast<char16_t>(c));
    }
    // Characters and strings are padded with spaces only; the '0' flag has no effect here.
    emit(out, spec, {}, body, false);
    return;
  }
  // No precision means no limit; otherwise it caps the units (wide) or bytes (narrow) taken.
  std::size_t limit = spec.precision < 0 ? SIZE_MAX : static_cast<std::size_t>(spec.precision);
  if (narrow) {
    const char* s = va_arg(args.list, const char*);
    if (!s) s = "(null)";
    // The precision counts bytes, and never splits a double-byte character.
    std::size_t n = 0;
    while (n < limit && s[n]) {
      // A lead byte followed by a nonzero byte steps over both, and if that pair would cross the
      // limit the scan stops before it: limit 2 with "A" followed by a two-byte character keeps
      // only "A".
      std::size_t step = IsDBCSLeadByte(static_cast<BYTE>(s[n])) && s[n + 1] ? 2 : 1;
      if (n + step > limit) break;
      n += step;
    }
    body = narrowToWide(s, n);
  } else {
    const char16_t* s = va_arg(args.list, const char16_t*);
    if (!s) s = u"(null)";
    // length(s, limit) stops at the terminator or at the limit, so an unterminated wide buffer is
    // read no further than the precision.
    body.assign(s, length(s, limit));
  }
  emit(out, spec, {}, body, false);
}

// Reads one conversion (flags, width, precision, length, type) after '%'; `i` ends past it.
Spec parseSpec(const char16_t* fmt, std::size_t& i, Args& args) {
  Spec spec;
  // Flags may repeat and come in any order; the loop ends at the first unit that is not a flag.
  for (;; ++i) {
    char16_t c = fmt[i];
    if (c == u'-')
      spec.left = true;
    else if (c == u'+')
      spec.plus = true;
    else if (c == u' ')
      spec.space = true;
    else if (c == u'#')
      spec.alt = true;
    else if (c == u'0')
      spec.zero = true;
    else
      break;
  }
  if (fmt[i] == u'*') {
    // A '*' width consumes an int argument here, before the value's own argument.
    spec.width = va_arg(args.list, int);
    if (spec.width < 0) {
      spec.left = true;
      // A negative '*' width means left justification at its absolute value; INT_MIN has no
      // positive counterpart and becomes INT_MAX.
      spec.width = spec.width == INT_MIN ? INT_MAX : -spec.width;
    }
    ++i;
  } else {
    // Written widths clamp at 1 << 20 as digits accumulate, so the int cannot overflow.
    for (; fmt[i] >= u'0' && fmt[i] <= u'9'; ++i) spec.width = std::min(spec.width * 10 + (fmt[i] - u'0'), 1 << 20);
  }
  if (fmt[i] == u'.') {
    ++i;
    // A '.' alone sets precision 0, so "%.f" prints no fractional digits.
    spec.precision = 0;
    if (fmt[i] == u'*') {
      spec.precision = va_arg(args.list, int);
      // A negative '*' precision counts as none given.
      if (spec.precision < 0) spec.precision = -1;
      ++i;
    } else {
      for (; fmt[i] >= u'0' && fmt[i] <= u'9'; ++i)
        spec.precision = std::min(spec.precision * 10 + (fmt[i] - u'0'), 1 << 20);
    }
  }
  // Length modifiers, longest first.
  struct Modifier {
    std::u16string_view text;
    Size size;
  };
  // The first match wins, so "hh" must come before "h", "ll" before "l", and "I64" and "I32"
  // before "I".
  static constexpr Modifier kModifiers[] = {
      {u"hh", Size::Char},     {u"h", Size::Short}, {u"ll", Size::Long64}, {u"I64", Size::Long64},
      {u"I32", Size::Default}, {u"I", Size::SizeT}, {u"l", Size::Wide},    {u"w", Size::Wide},
      {u"j", Size::Long64},    {u"z", Size::SizeT}, {u"t", Size::SizeT},   {u"L", Size::LongDouble},
  };
  // Looks at no more than three units and never past the terminator, which is enough for the
  // longest modifier.
  std::u16string_view rest(fmt + i, length(fmt + i, 3));
  for (const auto& m : kModifiers) {
    if (rest.starts_with(m.text)) {
      spec.size = m.size;
      i += m.text.size();
      break;
    }
  }
  // If the format ends after the modifiers, conversion is 0 and `i` stays on the terminator, so
  // formatV shows the cut-off spec and its loop then stops.
  spec.conversion = fmt[i];
  if (spec.conversion) ++i;
  return spec;
}

}  // namespace

std::u16string formatV(const char16_t* fmt, std::va_list list) {
  std::u16string out;
  if (!fmt) return out;
  Args args;
  // The caller's list is copied and left unread; the va_end below releases this copy.
  va_copy(args.list, list);
  for (std::size_t i = 0; fmt[i];) {
    if (fmt[i] != u'%') {
      std::size_t start = i;
      while (fmt[i] && fmt[i] != u'%') ++i;
      out.append(fmt + start, i - start);
      continue;
    }
    std::size_t start = i++;
    Spec spec = parseSpec(fmt, i, args);
    switch (spec.conversion) {
      case u'd':
      case u'i':
      case u'u':
      case u'o':
      case u'x':
      case u'X':
        formatInteger(out, spec, args);
        break;
      case u'f':
      case u'F':
      case u'e':
      case u'E':
      case u'g':
      case u'G':
      case u'a':
      case u'A':
        formatFloat(out, spec, args);
        break;
      case u'c':
      case u'C':
      case u's':
      case u'S':
        formatText(out, spec, args);
        break;
      case u'p': {
        auto value = reinterpret_cast<std::uintptr_t>(va_arg(args.list, void*));
        // Pointers print with 2 * sizeof(void*) upper-case hex digits, zero-padded; a width pads
        // with spaces.
        emit(out, spec, {}, formatHex(value, true, 2 * sizeof(void*)), false);
        break;
      }
      // The pointer is still consumed, so later conversions read their own arguments.
      case u'n':
        // Writing through a caller's pointer from a format string is how
        // format-string attacks work; the argument is skipped and nothing written.
        (void)va_arg(args.list, void*);
        break;
      case u'%':
        out += u'%';
        break;
      default:  // unknown or cut-off conversion: shown as written
        // Copies from the '%' to where parsing stopped, so "%5q" appears as "%5q"; any '*'
        // arguments read during parsing stay consumed.
        out.append(fmt + start, i - start);
        break;
    }
  }
  va_end(args.list);
  return out;
}

std::u16string format(const char16_t* fmt, ...) {
  std::va_list list;
  va_start(list, fmt);
  std::u16string out = formatV(fmt, list);
  va_end(list);
  return out;
}

int formatTo(char16_t* buffer, std::size_t size, const char16_t* fmt, ...) {
  std::va_list list;
  va_start(list, fmt);
  // The whole text is formatted before the buffer is checked, so the arguments are read even when
  // buffer is null or size is 0.
  std::u16string out = formatV(fmt, list);
  va_end(list);
  if (!buffer || size == 0) return -1;
  // copy terminates within size; a cut result returns -1, so "abc" into size 3 writes "ab" and
  // returns -1.
  bool whole = copy(buffer, size, out);
  return whole ? static_cast<int>(out.size()) : -1;
}

}  // namespace kv::text
