#pragma once

// Reading the disc's text files, whatever encoding their authors used; the
// forms fill their text boxes through it.

#include <QString>

class QByteArray;

namespace cdmenu {

// The disc's texts are UTF-8; texts written on the old systems are Windows-1251 (Cyrillic).
// Anything that is not valid UTF-8 is read as Windows-1251. Line ends become '\n'.
QString decodeDiscText(const QByteArray& bytes);

// Reads a whole text file. On failure returns false and puts the system's reason in `error`.
bool readTextFile(const QString& path, QString& text, QString& error);

} // namespace cdmenu
