/*
 * Defines the shared dialog texts once; the _cp852 suffix on each literal gives the Polish letters
 * in code page 852 while the source stays readable.
 */
#include "kvor/screen/common_texts.h"

#include "rt/cp852_literal.h"

using namespace rt::cp852_literals;

namespace kvor {

const char *const kPressEnterOrEsc = "Naciśnij ENTER lub ESC"_cp852;
const char *const kPressEnterOrEscWide = "   Naciśnij ENTER lub ESC   "_cp852;
const char *const kRetryButton = "Powtórz"_cp852;
const char *const kEmptyFileNameText = "Nazwa zbioru nie może być pusta"_cp852;
const char *const kFileProbablyInUseText =
    " nie jest możliwe;Prawdopodobnie zbiór w użyciu;z innego stanowiska."_cp852;

}  // namespace kvor
