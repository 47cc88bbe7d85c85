#pragma once

#include <QByteArray>
#include <QString>

// The station's ANSI code page is GBK; GB18030 is its superset and decodes every GBK file.
namespace TextCodec {

QByteArray toGbk(const QString &text);
// The same from UTF-8 bytes, without going through a QString.
QByteArray utf8ToGbk(const QByteArray &utf8);
QString fromGbk(const QByteArray &bytes);

// True when `bytes` is well-formed UTF-8 (plain ASCII is too).
bool isValidUtf8(const QByteArray &bytes);

// Strict forms for files that must keep their bytes: false (and nothing half-converted) when `text` holds
// something GB18030 cannot carry (a lone surrogate), or when `bytes` is no well-formed GB18030. GB18030
// writes every character GBK has with GBK's bytes and the others (an emoji, a rare ideograph) as
// four-byte codes. Reading, 0x80 is the euro sign, as the stations' code page has it, so that a file
// written by an older program that put € there stays readable; writing, € has its GB18030 code.
bool encodeGb18030(const QString &text, QByteArray *out);
bool decodeGb18030(const QByteArray &bytes, QString *out);

enum class Gb18030 {
    Ok,
    Malformed,  // a byte that begins no character, or a character cut off
    Unassigned, // well-formed, but no character is assigned to the code
};
// decodeGb18030 telling why it failed; `out` is appended to, and left as it was on failure.
Gb18030 decodeGb18030Checked(const char *data, qsizetype size, QString *out);
// The length of the GB18030 character at `data` (1, 2 or 4), or 0 when the byte there begins none.
int gb18030CharacterLength(const char *data, qsizetype left);

// How plausible `bytes` are as a station's text when read as UTF-8 or as GB18030 (bytes that are not
// well-formed in the encoding are the least plausible there is, the lowest int):
// the more common Chinese characters and the fewer stray letters of other scripts, the higher. ASCII
// counts for nothing either way. Short GBK names are often well-formed UTF-8 too ("叶石" is D2 B6 CA AF,
// "Ҷʯ" in UTF-8), so validity alone cannot tell the two apart.
int utf8Plausibility(const QByteArray &bytes);
int gb18030Plausibility(const QByteArray &bytes);

// A file's encoding decided from all of its bytes: UTF-8 when they are well-formed UTF-8 throughout and
// read as more plausible text in UTF-8 than in GB18030 (or are no GB18030 at all), otherwise GB18030
// (the stations' code page). A
// byte-order mark decides before this is asked. Fed piece by piece; a piece must end between characters
// (at a line end, say).
class EncodingGuess
{
public:
    void add(const QByteArray &piece);
    // Well-formed UTF-8 so far: once false, nothing more can make the file UTF-8.
    bool utf8Valid() const { return m_utf8Valid; }
    bool isUtf8() const { return m_utf8Valid && (!m_gbValid || m_utf8Score > m_gbScore); }

private:
    bool m_utf8Valid = true;
    bool m_gbValid = true;
    qint64 m_utf8Score = 0;
    qint64 m_gbScore = 0;
};

// A line that is UTF-8 text beyond doubt: well-formed, with characters of three bytes or more (the
// ideographs), and more plausible so than as GB18030. In a file that is otherwise GBK it tells of
// lines pasted in from a UTF-8 file.
bool looksLikeUtf8Text(const QByteArray &bytes);

} // namespace TextCodec
