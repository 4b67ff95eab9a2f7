// The inputs and the expected results that every front end's window tests press through their
// buttons. Plain C++: each window's tests turn these into their own toolkit's texts and boxes.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "codepage/CodePage.h"
#include "commands/Commands.h"

namespace morvane::cases {

// A code page 949 text from its UTF-8 form.
inline std::string Ansi(const char* utf8) {
  return Utf8ToAnsi(utf8);
}

// A box that a press raises; text is UTF-8.
struct ExpectedBox {
  enum Kind { Message, Error } kind;
  std::string text;
  bool operator==(const ExpectedBox&) const = default;
};

// A press of one button on two given areas, and what the areas and the boxes are afterwards.
struct ButtonCase {
  const char* button;
  std::string upper, lower;  // the areas before the press
  std::string upperAfter, lowerAfter;
  std::vector<ExpectedBox> boxes;
};

inline const std::string InputMissing = "유효한 입력값을 입력해주세요";
inline const std::string NotReady = "준비중입니다.";

// Texts that every command button is pressed on: empty, valid for some commands and invalid for
// others, blanks, line breaks, too long for UUEncode, Korean.
inline std::vector<std::string> CommandInputs() {
  return {"",
          "Man",
          "255",
          "FF",
          "TWFu",
          "4D616E",
          "1 000",
          "zz",
          "a b+c%41",
          "   ",
          "0101",
          "TWFu\r\nTWFu",
          "%ED%95%9C",
          std::string(46, 'a'),
          Ansi("한글 텍스트\r\n둘째 줄")};
}

// How many buttons of the table run a command (all but About, 종 료, 홈페이지 and Reserved).
inline int CommandButtonCount() {
  return static_cast<int>(std::ranges::count_if(
      Buttons(), [](const Button& button) { return button.action == Action::Command; }));
}

// The documented examples.
inline std::vector<ButtonCase> DocumentedCases() {
  const std::string kor = Ansi("한");
  return {
      {"btnEnBase64", "", "keep", "", "keep", {{ExpectedBox::Message, InputMissing}}},
      {"btnEnCRC32", "", "keep", "", "keep", {{ExpectedBox::Message, InputMissing}}},
      {"btnEnMD5", "", "keep", "", "keep", {{ExpectedBox::Message, InputMissing}}},
      {"btnDeMIMEDecode", "keep", "", "keep", "", {{ExpectedBox::Message, InputMissing}}},
      {"btnDeBase64",
       "keep",
       "=",
       "keep",
       "=",
       {{ExpectedBox::Message, "Base64 코드가 아닙니니다."}}},
      {"btnDeBase64", "keep", "   ", "", "   ", {}},
      {"btnEnHexa", "255", "", "255", "FF", {}},
      {"btnDeHexa", "", "FF", "255", "FF", {}},
      {"btnDeHexa", "", "ff", "", "ff", {{ExpectedBox::Message, "16진수 코드가 아닙니니다."}}},
      {"btnEnBinary", "256", "", "256", "0000000100000000", {}},
      {"btnEnHexa", "1 000", "", "1 000", "03E8", {}},
      {"btnEnBinary",
       "12a",
       "keep",
       "12a",
       "keep",
       {{ExpectedBox::Message, "10진수 코드가 아닙니니다."}}},
      {"btnEnOctal",
       "-5",
       "keep",
       "-5",
       "keep",
       {{ExpectedBox::Message, "10진수 코드가 아닙니니다."}}},
      {"btnEnHexa",
       "5\r\n",
       "keep",
       "5\r\n",
       "keep",
       {{ExpectedBox::Message, "10진수 코드가 아닙니니다."}}},
      {"btnDeBinary",
       "keep",
       "12",
       "keep",
       "12",
       {{ExpectedBox::Message, "2진수 코드가 아닙니니다."}}},
      {"btnDeOctal",
       "keep",
       "8",
       "keep",
       "8",
       {{ExpectedBox::Message, "8진수 코드가 아닙니니다."}}},
      {"btnEnMIMEB64", "Man", "", "Man", "TWFu", {}},
      {"btnDeMIMEDecode", "", "TWFu", "Man", "TWFu", {}},
      // The decoded zero byte ends what the upper area shows.
      {"btnDeMIMEDecode", "", "TWFu\r\n", "Man", "TWFu\r\n", {}},
      {"btnEnUUEncode",
       std::string(46, 'x'),
       "keep",
       std::string(46, 'x'),
       "keep",
       {{ExpectedBox::Error, "UUEncode: String too long."}}},
      {"btnEnCRC32", "123456789", "", "123456789", "CRC32 : 00000000CBF43926", {}},
      {"btnEnMD5", "abc", "", "abc", "900150983cd24fb0d6963f7d28e17f72", {}},
      {"btnEnNotHex", "A", "", "A", "BE", {}},
      {"btnEnXORKeyHex", "", "keep", "", "", {}},
      {"btnEnXX", "", "keep", "", "", {}},
      {"btnDe", "keep", "", "", "", {}},
      {"btnDeNotHex", "keep", "", "", "", {}},
      {"btnEnURL", "a b", "", "a b", "a+b", {}},
      {"btnEnURL", kor, "", kor, "%C7%D1", {}},
      {"btnEnUTF8", kor, "", kor, "%ED%95%9C", {}},
      {"btnDeUTF8", "", "%ED%95%9C", kor, "%ED%95%9C", {}},
      {"btnDeRC4", "keep", "abc\r\n", "", "abc\r\n", {}},
      {"btnDeReserved", "keep", "keep too", "keep", "keep too", {}},
  };
}

// The buttons whose conversions are not offered: they answer NotReady whatever the areas hold.
inline std::vector<const char*> NotReadyButtons() {
  return {"btnEnBase8", "btnEnBase16", "btnEnBase32", "btnEnSeed128",
          "btnDeBase8", "btnDeBase16", "btnDeBase32", "btnDeSeed128"};
}

// Encoding in the upper group and decoding the result in the lower one gives the text back.
inline std::string RoundTripText() {
  return Ansi("한글과 English,\r\n둘째 줄 \t끝");
}
inline std::vector<std::pair<const char*, const char*>> RoundTrips() {
  return {{"btnEnBase64", "btnDeBase64"}, {"btnEnMIMEB64", "btnDeMIMEDecode"},
          {"btnEnURL", "btnDeURL"},       {"btnEnUTF8", "btnDeUTF8"},
          {"btnEnRC4", "btnDeRC4"},       {"btnEnXORKeyHex", "btnDeXORKeyHex"},
          {"btnEnXX", "btnDe"},           {"btnEnNotHex", "btnDeNotHex"}};
}

}  // namespace morvane::cases
