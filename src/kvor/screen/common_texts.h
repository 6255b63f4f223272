// Texts that more than one dialog or message of the library shows, written
// once.
#pragma once

namespace kvor {

// The single button of a message: "Naciśnij ENTER lub ESC", and the same with
// three blanks on each side as the table opener and the index helpers show it.
extern const char *const kPressEnterOrEsc;
extern const char *const kPressEnterOrEscWide;
// The button that tries a failed operation again: "Powtórz".
extern const char *const kRetryButton;
// "Nazwa zbioru nie może być pusta".
extern const char *const kEmptyFileNameText;
// What follows the name of a file that could not be erased: " nie jest
// możliwe;Prawdopodobnie zbiór w użyciu;z innego stanowiska.".
extern const char *const kFileProbablyInUseText;

}  // namespace kvor
