/*
 * Maps the 78 key numbers to captions and applies a key press to a plate text. The captions come
 * from one list built once: 41 start keys, then 26 letters, ten digits and the hyphen. So key 42
 * is "A" and key 78 is "-".
 */
#include "weighing/screen/platekeyboard.h"

namespace PlateKeyboard {

namespace {

const QStringList &captions()
{
    static const QStringList all = [] {
        // Splitting on an empty string with SkipEmptyParts yields one caption per character.
        QStringList c = QString::fromUtf8("京津冀晋蒙黑吉辽沪鲁苏皖浙赣闽豫鄂湘粤桂川贵云藏陕宁甘青新琼渝"
                                          "甲乙丙丁戊已庚辛壬癸")
                            .split(QString(), Qt::SkipEmptyParts);
        for (char letter = 'A'; letter <= 'Z'; ++letter)
            c << QString(QLatin1Char(letter));
        for (char digit = '0'; digit <= '9'; ++digit)
            c << QString(QLatin1Char(digit));
        c << QStringLiteral("-");
        return c;
    }();
    return all;
}

} // namespace

QString caption(int key)
{
    return key >= 1 && key <= KeyCount ? captions().at(key - 1) : QString();
}

QList<QStringList> rows()
{
    // Rows end after keys 14, 28, 41, 55, 67 and 78.
    static const int ends[] = {14, 28, 41, 55, 67, 78};
    QList<QStringList> out;
    int first = 1;
    for (int end : ends) {
        // The ends give rows of 14, 14, 13, 14, 12 and 11 keys; the start keys fill the first
        // three rows.
        out << captions().mid(first - 1, end - first + 1);
        first = end + 1;
    }
    return out;
}

bool isStartKey(int key)
{
    return key >= 1 && key <= StartKeyCount;
}

QString press(int key, const QString &plate)
{
    if (key < 1 || key > KeyCount)
        return plate;
    // Key 1 on "AB12" gives its caption alone; key 42 gives "AB12A".
    return isStartKey(key) ? caption(key) : plate + caption(key);
}

int keyOfName(const QString &objectName)
{
    if (!objectName.startsWith(QLatin1String("spt_")))
        return 0;
    bool ok = false;
    const int key = objectName.mid(4).toInt(&ok);
    // "spt_12" gives 12; "spt_" alone, "spt_x" or "spt_79" give 0.
    return ok && key >= 1 && key <= KeyCount ? key : 0;
}

} // namespace PlateKeyboard
