// Draws the program's own pictures and writes them into the resources folder:
//   ERROR.bmp        354 × 268, 8 bits per pixel, 256-colour palette: the preview of a file
//                    that is no valid picture
//   tessaly.ico      32 × 32, 16 colours: the application icon
//   OkGlyph.bmp      36 × 18, 16 colours: the exit button's glyph, enabled and disabled side
//                    by side
//   IgnoreGlyph.bmp  36 × 18, 16 colours: the about dialog's close button glyph, a walking
//                    figure, enabled and disabled side by side
//   icons/tessaly-<size>.png, icons/tessaly.svg
//                    the application icon for the desktop's menus at 16, 32, 48, 64, 128 and
//                    256 pixels and scalable: the design of tessaly.ico in full colour, the
//                    letters as outlines so that the SVG needs no font
// Run once after a change: tessaly_generate_resources <resources folder>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTransform>
#include <algorithm>
#include <cstdio>
#include <initializer_list>

namespace {

// The sixteen colours of the standard VGA palette.
const QVector<QRgb> kSixteenColours = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};

void Put16(QByteArray& out, int value) {
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

void Put32(QByteArray& out, qint64 value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.append(static_cast<char>((value >> shift) & 0xFF));
}

// The information header, the palette and the bottom-up rows of an indexed image with 4 or 8
// bits per pixel. `heightInHeader` lets an icon give twice the height (image and mask).
QByteArray DeviceIndependentBitmap(const QImage& image, int bits, int heightInHeader) {
    const int colours = 1 << bits;
    const int stride = ((image.width() * bits + 31) / 32) * 4;
    QByteArray out;
    Put32(out, 40);
    Put32(out, image.width());
    Put32(out, heightInHeader);
    Put16(out, 1);
    Put16(out, bits);
    Put32(out, 0);
    Put32(out, static_cast<qint64>(stride) * image.height());
    Put32(out, 3780);
    Put32(out, 3780);
    Put32(out, colours);
    Put32(out, 0);
    const QVector<QRgb> table = image.colorTable();
    for (int i = 0; i < colours; ++i) {
        const QRgb colour = i < table.size() ? table[i] : qRgb(0, 0, 0);
        out.append(static_cast<char>(qBlue(colour)));
        out.append(static_cast<char>(qGreen(colour)));
        out.append(static_cast<char>(qRed(colour)));
        out.append('\0');
    }
    for (int y = image.height() - 1; y >= 0; --y) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < image.width(); ++x) {
            const int index = image.pixelIndex(x, y);
            if (bits == 8)
                row[x] = static_cast<char>(index);
            else if (x % 2 == 0)
                row[x / 2] = static_cast<char>(index << 4);
            else
                row[x / 2] = static_cast<char>(row[x / 2] | index);
        }
        out.append(row);
    }
    return out;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool WriteBitmap(const QString& path, const QImage& image, int bits) {
    const QByteArray dib = DeviceIndependentBitmap(image, bits, image.height());
    const int paletteBytes = (1 << bits) * 4;
    QByteArray file("BM");
    Put32(file, 14 + dib.size());
    Put32(file, 0);
    Put32(file, 14 + 40 + paletteBytes);
    file.append(dib);
    return WriteFile(path, file);
}

bool WriteIcon(const QString& path, const QImage& image) {
    QByteArray dib = DeviceIndependentBitmap(image, 4, image.height() * 2);
    const int maskStride = ((image.width() + 31) / 32) * 4;
    dib.append(QByteArray(maskStride * image.height(), '\0')); // every pixel opaque
    QByteArray file;
    Put16(file, 0);
    Put16(file, 1); // an icon
    Put16(file, 1); // one image
    file.append(static_cast<char>(image.width()));
    file.append(static_cast<char>(image.height()));
    file.append(static_cast<char>(16));
    file.append('\0');
    Put16(file, 1);
    Put16(file, 4);
    Put32(file, dib.size());
    Put32(file, 6 + 16);
    file.append(dib);
    return WriteFile(path, file);
}

QImage ToSixteenColours(const QImage& image) {
    return image.convertToFormat(QImage::Format_Indexed8, kSixteenColours,
                                 Qt::ThresholdDither | Qt::AvoidDither);
}

QFont BoldFont(int pixelSize) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    font.setPixelSize(pixelSize);
    return font;
}

void DrawSkull(QPainter& painter, QPointF centre, double scale) {
    const QColor bone(226, 220, 196);
    const QColor shade(150, 140, 110);
    painter.setPen(QPen(shade, 2 * scale));
    painter.setBrush(bone);
    // Cranium and jaw.
    painter.drawEllipse(centre + QPointF(0, -68) * scale, 62 * scale, 56 * scale);
    QPainterPath jaw;
    jaw.addRoundedRect(QRectF(centre + QPointF(-38, -32) * scale, QSizeF(76, 46) * scale),
                       10 * scale, 10 * scale);
    painter.drawPath(jaw);
    // Eye sockets and nose.
    painter.setBrush(QColor(20, 10, 20));
    painter.drawEllipse(QRectF(centre + QPointF(-42, -74) * scale, QSizeF(32, 28) * scale));
    painter.drawEllipse(QRectF(centre + QPointF(10, -74) * scale, QSizeF(32, 28) * scale));
    QPolygonF nose;
    nose << centre + QPointF(0, -42) * scale << centre + QPointF(-9, -24) * scale
         << centre + QPointF(9, -24) * scale;
    painter.drawPolygon(nose);
    // Teeth.
    painter.setPen(QPen(QColor(20, 10, 20), 2 * scale));
    painter.drawLine(centre + QPointF(-30, -6) * scale, centre + QPointF(30, -6) * scale);
    for (int i = -3; i <= 3; ++i)
        painter.drawLine(centre + QPointF(i * 8.5, -16) * scale,
                         centre + QPointF(i * 8.5, 4) * scale);
}

QImage ErrorPicture() {
    const QSize size(354, 268);
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Mottled background of purple, red and teal.
    image.fill(QColor(90, 30, 100));
    QRandomGenerator random(1101);
    const QColor blotches[] = {QColor(120, 30, 130), QColor(160, 30, 40), QColor(20, 120, 120),
                               QColor(70, 20, 80),   QColor(190, 50, 60), QColor(40, 150, 140)};
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 420; ++i) {
        QColor colour = blotches[random.bounded(6)];
        colour.setAlpha(90 + random.bounded(120));
        painter.setBrush(colour);
        const double radius = 6 + random.bounded(26);
        painter.drawEllipse(QPointF(random.bounded(size.width()), random.bounded(size.height())),
                            radius, radius * (0.6 + random.bounded(0.8)));
    }
    DrawSkull(painter, QPointF(177, 190), 1.25);
    // Three lines of large yellow words with a dark outline.
    const QString lines[] = {QStringLiteral("ФОРМАТ"), QStringLiteral("НЕ"),
                             QStringLiteral("ПОДДЕРЖИВАЕТСЯ")};
    const int baselines[] = {78, 146, 214};
    for (int i = 0; i < 3; ++i) {
        // As large as fits between the borders, at most 48 pixels.
        int pixelSize = 48;
        while (QFontMetricsF(BoldFont(pixelSize)).horizontalAdvance(lines[i]) > size.width() - 36)
            --pixelSize;
        const QFont font = BoldFont(pixelSize);
        const double width = QFontMetricsF(font).horizontalAdvance(lines[i]);
        QPainterPath text;
        text.addText(QPointF((size.width() - width) / 2, baselines[i]), font, lines[i]);
        painter.setPen(QPen(QColor(30, 20, 0), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(text);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 230, 0));
        painter.drawPath(text);
    }
    // Dark olive border.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(64, 64, 16), 10));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(5, 5, size.width() - 10, size.height() - 10));
    painter.end();
    return image.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
}

QImage ApplicationIcon() {
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(QColor(192, 192, 192));
    QPainter painter(&image);
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(0, 0, 31, 31);
    painter.drawRect(1, 1, 29, 29);
    painter.setFont(BoldFont(22));
    painter.setPen(QColor(255, 0, 0));
    painter.drawText(QRect(0, 1, 32, 30), Qt::AlignCenter, QStringLiteral("TS"));
    painter.end();
    return ToSixteenColours(image);
}

// The application icon's design on a square of 32 units: a grey square inside a darker border
// of 2 units, and "TS" in bold red, centred as drawText centres it in (0, 1, 32, 30).
const QColor kIconFace(192, 192, 192);
const QColor kIconBorder(128, 128, 128);
const QColor kIconLetters(255, 0, 0);

// The letters' outlines in units, from a font large enough that no pixel grid shapes them.
QPainterPath IconLetters() {
    constexpr double kScale = 16;
    const QFont font = BoldFont(22 * kScale);
    const QFontMetricsF metrics(font);
    const QString text = QStringLiteral("TS");
    const QRectF box(0, 1 * kScale, 32 * kScale, 30 * kScale);
    const double left = box.left() + (box.width() - metrics.horizontalAdvance(text)) / 2;
    const double baseline =
        box.top() + (box.height() - metrics.ascent() - metrics.descent()) / 2 + metrics.ascent();
    QPainterPath letters;
    letters.addText(QPointF(left, baseline), font, text);
    return QTransform::fromScale(1 / kScale, 1 / kScale).map(letters);
}

QImage ApplicationIconAt(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(kIconBorder);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double unit = size / 32.0;
    const int border = std::max(1, qRound(2 * unit));
    painter.fillRect(QRect(border, border, size - 2 * border, size - 2 * border), kIconFace);
    painter.scale(unit, unit);
    painter.fillPath(IconLetters(), kIconLetters);
    painter.end();
    return image;
}

QString SvgNumber(double value) {
    return QString::number(qRound(value * 1000) / 1000.0, 'g', 10);
}

QByteArray ApplicationIconSvg() {
    QString d;
    const QPainterPath letters = IconLetters();
    for (int i = 0; i < letters.elementCount(); ++i) {
        const QPainterPath::Element e = letters.elementAt(i);
        if (e.isMoveTo())
            d += QStringLiteral("M");
        else if (e.isLineTo())
            d += QStringLiteral("L");
        else if (e.isCurveTo())
            d += QStringLiteral("C");
        else
            d += QStringLiteral(" "); // the curve's further control points
        d += SvgNumber(e.x) + QLatin1Char(' ') + SvgNumber(e.y);
    }
    const QString svg =
        QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" "
                       "viewBox=\"0 0 32 32\">\n"
                       "<rect width=\"32\" height=\"32\" fill=\"%1\"/>\n"
                       "<rect x=\"2\" y=\"2\" width=\"28\" height=\"28\" fill=\"%2\"/>\n"
                       "<path fill=\"%3\" fill-rule=\"%4\" d=\"%5\"/>\n"
                       "</svg>\n")
            .arg(kIconBorder.name(), kIconFace.name(), kIconLetters.name(),
                 letters.fillRule() == Qt::WindingFill ? "nonzero" : "evenodd", d);
    return svg.toUtf8();
}

bool WriteDesktopIcons(const QString& folder) {
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "Cannot create %s\n", qPrintable(folder));
        return false;
    }
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        const QString path = folder + QStringLiteral("/tessaly-%1.png").arg(size);
        if (!ApplicationIconAt(size).save(path, "PNG")) {
            std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
            return false;
        }
    }
    return WriteFile(folder + QStringLiteral("/tessaly.svg"), ApplicationIconSvg());
}

QImage OkGlyph() {
    const QColor olive(128, 128, 0);
    QImage image(36, 18, QImage::Format_RGB32);
    image.fill(olive);
    QPainter painter(&image);
    QPolygon check;
    check << QPoint(3, 9) << QPoint(7, 13) << QPoint(14, 5);
    // Enabled: a thick green check mark.
    painter.setPen(QPen(QColor(0, 128, 0), 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawPolyline(check);
    // Disabled: the same mark as a grey outline.
    painter.translate(18, 0);
    painter.setPen(QPen(QColor(128, 128, 128), 5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawPolyline(check);
    painter.setPen(QPen(olive, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawPolyline(check);
    painter.end();
    QImage glyph = ToSixteenColours(image);
    return glyph;
}

// A figure in mid-stride, walking to the right, one row of 18 pixels a line: '#' is the figure.
const char* const kWalkingFigure[18] = {
    "..................", //
    "...........##.....", //
    "..........####....", //
    "..........####....", //
    "...........##.....", //
    "..................", //
    "..........###.....", //
    "........######....", //
    ".......##.###.#...", //
    "......##..###.##..", //
    ".....##..###...#..", //
    ".........###......", //
    "........####......", //
    ".......##..##.....", //
    "......##....##....", //
    ".....##.....##....", //
    "...###.......###..", //
    "..................", //
};

bool OnWalkingFigure(int x, int y) {
    return x >= 0 && x < 18 && y >= 0 && y < 18 && kWalkingFigure[y][x] == '#';
}

QImage IgnoreGlyph() {
    const QColor olive(128, 128, 0);
    QImage image(36, 18, QImage::Format_RGB32);
    image.fill(olive);
    for (int y = 0; y < 18; ++y) {
        for (int x = 0; x < 18; ++x) {
            // Enabled: the figure in green.
            if (OnWalkingFigure(x, y)) {
                image.setPixel(x, y, qRgb(0, 128, 0));
                continue;
            }
            // Disabled: the same figure as a grey outline, every pixel that touches the figure
            // (corners included) but is not on it.
            bool touches = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    touches = touches || OnWalkingFigure(x + dx, y + dy);
            if (touches)
                image.setPixel(18 + x, y, qRgb(128, 128, 128));
        }
    }
    return ToSixteenColours(image);
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    const bool written =
        WriteBitmap(folder + QStringLiteral("ERROR.bmp"), ErrorPicture(), 8) &&
        WriteIcon(folder + QStringLiteral("tessaly.ico"), ApplicationIcon()) &&
        WriteBitmap(folder + QStringLiteral("OkGlyph.bmp"), OkGlyph(), 4) &&
        WriteBitmap(folder + QStringLiteral("IgnoreGlyph.bmp"), IgnoreGlyph(), 4) &&
        WriteDesktopIcons(folder + QStringLiteral("icons"));
    return written ? 0 : 1;
}
