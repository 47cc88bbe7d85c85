/*
 * Holds a ticket template whose detail band pairs each plain text label with the record field
 * printed to its right, and a reader that turns the pdftotext output of such a ticket back into
 * figures by label. A test prints through FiguresTicket, reads the PDF's text, and looks each
 * figure up under its label without the colon, e.g. "net".
 */
#pragma once

#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// A weigh ticket template that prints every figure of the record, one to a line, after a plain label
// ("net:", "settlement:", "amount:" ...), for tests that read a ticket's PDF back.
inline const char *const FiguresTicket = R"(<?xml version="1.0" encoding="UTF-8"?>
<ponderix-report version="1" kind="ticket" name="过称单">
 <page width="210" height="150" orientation="portrait" left="8" top="8" right="8" bottom="8"/>
 <band kind="detail" height="110">
  <item kind="text" x="0" y="0" w="40" h="8" font="SimSun" size="10">gross:</item>
  <item kind="field" x="40" y="0" w="120" h="8" font="SimSun" size="10">毛重</item>
  <item kind="text" x="0" y="10" w="40" h="8" font="SimSun" size="10">tare:</item>
  <item kind="field" x="40" y="10" w="120" h="8" font="SimSun" size="10">皮重</item>
  <item kind="text" x="0" y="20" w="40" h="8" font="SimSun" size="10">net:</item>
  <item kind="field" x="40" y="20" w="120" h="8" font="SimSun" size="10">净重</item>
  <item kind="text" x="0" y="30" w="40" h="8" font="SimSun" size="10">packaging:</item>
  <item kind="field" x="40" y="30" w="120" h="8" font="SimSun" size="10">包装物重量</item>
  <item kind="text" x="0" y="40" w="40" h="8" font="SimSun" size="10">deduction:</item>
  <item kind="field" x="40" y="40" w="120" h="8" font="SimSun" size="10">另扣量</item>
  <item kind="text" x="0" y="50" w="40" h="8" font="SimSun" size="10">settlement:</item>
  <item kind="field" x="40" y="50" w="120" h="8" font="SimSun" size="10">结算重量</item>
  <item kind="text" x="0" y="60" w="40" h="8" font="SimSun" size="10">price:</item>
  <item kind="field" x="40" y="60" w="120" h="8" font="SimSun" size="10">单价</item>
  <item kind="text" x="0" y="70" w="40" h="8" font="SimSun" size="10">amount:</item>
  <item kind="field" x="40" y="70" w="120" h="8" font="SimSun" size="10">金额</item>
  <item kind="text" x="0" y="80" w="40" h="8" font="SimSun" size="10">words:</item>
  <item kind="field" x="40" y="80" w="120" h="8" font="SimSun" size="10">备用字段6</item>
  <item kind="text" x="0" y="90" w="40" h="8" font="SimSun" size="10">tonnes:</item>
  <item kind="field" x="40" y="90" w="120" h="8" font="SimSun" size="10">备用字段7</item>
 </band>
</ponderix-report>
)";

// The figures of a ticket printed through FiguresTicket, by their labels ("net" -> "18000"), from the
// ticket's text as pdftotext reads it.
inline QMap<QString, QString> ticketFigures(const QString &pdfText)
{
    QMap<QString, QString> figures;
    // Splitting on any run of whitespace makes label and figure separate tokens whether pdftotext
    // put them on one line, on two lines or with wide gaps between them.
    const QStringList tokens = pdfText.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (int i = 0; i < tokens.size(); ++i) {
        // Only a token ending in a colon counts as a label; figures and any other text are stepped
        // over.
        if (!tokens.at(i).endsWith(QLatin1Char(':')))
            continue;
        // value() gives an empty string past the end, so a label that is the last token maps to an
        // empty figure instead of reading out of range.
        const QString next = tokens.value(i + 1);
        // When the next token is itself a label, the field printed nothing and the label maps to
        // an empty string: tokens "net:", "18000", "price:", "amount:" give net -> "18000" and
        // price -> "". A figure holding a blank keeps only its first word, and a label seen twice
        // keeps its last figure.
        figures.insert(tokens.at(i).chopped(1), next.endsWith(QLatin1Char(':')) ? QString() : next);
    }
    return figures;
}
