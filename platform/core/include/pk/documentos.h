#pragma once
// Check digits of the Brazilian registration numbers (CPF of a person, CNPJ of a company), as the
// shared routines and the service-invoice documents check them. Arguments are digits only.
#include <string_view>

namespace pk {

// Every character is the first one (false for an empty text): "00000000000" is no valid number.
bool allSame(std::string_view text);
// The last two digits are the modulo-11 check digits of the ones before them, weights 2 up to
// `maxWeight` and then from 2 again, right to left. False for anything but three or more digits.
bool mod11CheckDigits(std::string_view digits, int maxWeight);
bool validCpf(std::string_view digits);   // 11 digits
bool validCnpj(std::string_view digits);  // 14 digits

}  // namespace pk
