// Writes the weighing screen's designed layout as a new installation ships it:
//   layoutseed data/kjsz.ini
#include "weighing/layout/layoutseed.h"
#include "weighing/screen/weighingscreendesign.h"

#include <QApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: layoutseed INI_FILE\n");
        return 2;
    }
    const QByteArray bytes = LayoutSeed::designedIni(&BuildWeighingScreenDesign);
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "layoutseed: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
