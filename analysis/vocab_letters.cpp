/*
 * Looks up once, on first use, which code points 0x80 to 0x7ff ICU classes as word-break ALetter.
 */
#include "analysis/vocab_letters.h"

#include <unicode/uchar.h>

namespace analysis {

VocabLetters::VocabLetters() {
    for (UChar32 c = 0x80; c < 0x800; ++c)
        two_byte_[c] = u_getIntPropertyValue(c, UCHAR_WORD_BREAK) == U_WB_ALETTER;
}

const VocabLetters& VocabLetters::Get() {
    static const VocabLetters letters;
    return letters;
}

}  // namespace analysis
