#pragma once

// What the disc's makers wrote into the windows themselves. The longer texts and the
// pictures are resources (content/, and pictures drawn at build time).

namespace cdmenu::disc {

inline constexpr char16_t kTitle[] = u"ZX Sunduk CD-ROM";
inline constexpr char16_t kProductCode[] = u"ZXS-0299";
inline constexpr char16_t kAuthor1[] = u"Barsuk";
inline constexpr char16_t kAuthor2[] = u"Kefirych";
inline constexpr char16_t kAuthor3[] = u"Shurshun";
inline constexpr char16_t kCredit[] = u"(c) 1999 Barsuk, Kefirych & Shurshun";

inline constexpr char kGreetingsResource[] = ":/content/greetz.txt";
inline constexpr char kLetterResource[] = ":/content/letter.txt";
inline constexpr char kSensationTextResource[] = ":/content/sensation.txt";
inline constexpr char kSensationPictureResource[] = ":/pictures/sensation.png";
inline constexpr char kIconResource[] = ":/pictures/cdmenu.png";

// Read from the program's folder.
inline constexpr char kAuthor1File[] = "Author1.txt";
inline constexpr char kAuthor2File[] = "Author2.txt";
inline constexpr char kAuthor3File[] = "Author3.txt";
inline constexpr char kTzxFile[] = "TZX.txt";
inline constexpr char kTrdFile[] = "TRD.txt";
inline constexpr char kOtherFile[] = "OthrEXT.txt";
inline constexpr char kVideo2File[] = "Realgr8x.mpg";
inline constexpr char kVideo3File[] = "D5-Reliz.mpg";
inline constexpr char kVideo4File[] = "7Rulezzov.mpg";

} // namespace cdmenu::disc
