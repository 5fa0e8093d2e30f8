/*
 * Classifies code points through ICU: white space and alphabetic by Unicode binary property,
 * numeric by general category.
 */
#include "lirn/text/unicode.hpp"

#include <unicode/uchar.h>

namespace lirn {

namespace {
UChar32 to_icu(char32_t c) { return static_cast<UChar32>(c); }
}  // namespace

bool is_white_space(char32_t c) { return u_hasBinaryProperty(to_icu(c), UCHAR_WHITE_SPACE) != 0; }

bool is_alphabetic(char32_t c) { return u_hasBinaryProperty(to_icu(c), UCHAR_ALPHABETIC) != 0; }

bool is_numeric(char32_t c) {
  // Letter numbers such as Roman numerals and other numbers such as superscript digits count as
  // numeric, not only decimal digits.
  switch (u_charType(to_icu(c))) {
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
      return true;
    default:
      return false;
  }
}

}  // namespace lirn
