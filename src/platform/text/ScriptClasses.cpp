#include "platform/text/ScriptClasses.h"

#include "platform/text/IcuLibrary.h"

namespace platform {

bool isLetterOrDigit(char32_t c) {
    // ASCII's letters and digits are its only ones: most text asks of ASCII,
    // each character once, and the Unicode services cost several times more.
    if (c < 0x80)
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    return icuLibrary().u_isalnum(static_cast<UChar32>(c)) != 0;
}

bool isLettersOrDigits(std::u16string_view text) {
    bool any = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (c == u' ')
            continue;
        if (!isLetterOrDigit(c))
            return false;
        any = true;
    }
    return any;
}

bool isOfScriptWithoutWordSpaces(char32_t c) {
    // Below the combining marks every character is Latin or common: told
    // without loading the Unicode library, which a page of Latin text
    // otherwise loads for this alone.
    if (c < 0x300)
        return false;
    // Halfwidth and fullwidth forms (fullwidth digits and Latin letters) are
    // script Common but belong to CJK text.
    if (c >= 0xFF00 && c <= 0xFFEF)
        return true;
    UErrorCode status = U_ZERO_ERROR;
    UScriptCode script = icuLibrary().uscript_getScript(static_cast<UChar32>(c), &status);
    if (U_FAILURE(status))
        return false;
    switch (script) {
    case USCRIPT_HAN:
    case USCRIPT_HIRAGANA:
    case USCRIPT_KATAKANA:
    case USCRIPT_KATAKANA_OR_HIRAGANA:
    case USCRIPT_BOPOMOFO:
    case USCRIPT_YI:
    case USCRIPT_THAI:
    case USCRIPT_LAO:
    case USCRIPT_KHMER:
    case USCRIPT_MYANMAR:
    case USCRIPT_TIBETAN:
    case USCRIPT_JAVANESE:
    case USCRIPT_BALINESE:
    case USCRIPT_TAI_LE:
    case USCRIPT_NEW_TAI_LUE:
    case USCRIPT_TAI_VIET:
        return true;
    default:
        return false;
    }
}

} // namespace platform
