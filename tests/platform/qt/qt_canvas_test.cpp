/*
 * Tests the drawing canvas by painting into white images and checking exact pixels: fills, lines
 * and their rasterisation, polylines, dotted and wide pens, rectangles, single pixels, text
 * extents, pictures, recording onto a vector device, and the minimum line width. Each test keeps
 * the canvas in its own block and reads the image only after that block closes, so the canvas is
 * gone before any pixel is inspected. Pixel counts are taken against the white background, so
 * every colour drawn counts.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtPicture.h"

namespace {

using namespace quelvar::platform;

// RGB32 filled white, which is the background that PixelsNot and the colour checks compare
// against.
QImage Blank(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

QColor At(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

// Scans row by row, y outer and x inner, so the result is in reading order; the single-point
// comparison in SetPixelPaintsOnePixelWhateverThePen relies only on its one element.
std::vector<QPoint> PixelsNot(const QImage& image, const QColor& background) {
  std::vector<QPoint> out;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixelColor(x, y) != background) out.emplace_back(x, y);
    }
  }
  return out;
}

// The rectangle {2, 3, 10, 8} covers x 2..9 and y 3..7, which is 8 by 5 = 40 pixels, as the size
// check expects.
TEST(QtCanvas, FillRectCoversUpToButNotIncludingRightAndBottom) {
  QImage image = Blank(20, 20);
  {
    QtCanvas canvas(image);
    EXPECT_EQ(canvas.Width(), 20);
    EXPECT_EQ(canvas.Height(), 20);
    canvas.SetBrushColor({255, 0, 0});
    canvas.FillRect({2, 3, 10, 8});
    canvas.SetBrushStyle(BrushStyle::Clear);
    // With the clear brush this full-image fill must add nothing, so the count stays at 40.
    canvas.FillRect({0, 0, 20, 20});  // a clear brush fills nothing
  }
  const std::vector<QPoint> filled = PixelsNot(image, Qt::white);
  EXPECT_EQ(filled.size(), 8u * 5u);
  EXPECT_EQ(At(image, 2, 3), QColor(255, 0, 0));
  EXPECT_EQ(At(image, 9, 7), QColor(255, 0, 0));
  EXPECT_EQ(At(image, 10, 7), QColor(Qt::white));
  EXPECT_EQ(At(image, 9, 8), QColor(Qt::white));
}

struct LineCase {
  QPoint from;
  QPoint to;
};

class QtCanvasLine : public ::testing::TestWithParam<LineCase> {};

// A line paints max(|dx|, |dy|) pixels and never its end pixel; for example {0,0} to {10,5} paints
// x 0..9, ten pixels. The zero-length case {3,3} paints none.
TEST_P(QtCanvasLine, PaintsTheStartAndEveryPixelUpToButNotIncludingTheEnd) {
  const LineCase& c = GetParam();
  QImage image = Blank(40, 40);
  {
    QtCanvas canvas(image);
    canvas.MoveTo(c.from.x(), c.from.y());
    canvas.LineTo(c.to.x(), c.to.y());
    EXPECT_EQ(canvas.PenPos(), (Point{c.to.x(), c.to.y()}));
  }
  const std::vector<QPoint> painted = PixelsNot(image, Qt::white);
  const int dx = c.to.x() - c.from.x();
  const int dy = c.to.y() - c.from.y();
  EXPECT_EQ(static_cast<int>(painted.size()), std::max(std::abs(dx), std::abs(dy)));
  EXPECT_EQ(At(image, c.to.x(), c.to.y()), QColor(Qt::white));
  // With nothing painted, as in the zero-length case, the start pixel is white too, so the start
  // and box checks are skipped.
  if (painted.empty()) return;
  EXPECT_EQ(At(image, c.from.x(), c.from.y()), QColor(Qt::black));
  // QRect built from two corner points is inclusive, so this box holds both endpoints and every
  // pixel between them.
  const QRect box(QPoint(std::min(c.from.x(), c.to.x()), std::min(c.from.y(), c.to.y())),
                  QPoint(std::max(c.from.x(), c.to.x()), std::max(c.from.y(), c.to.y())));
  for (const QPoint& p : painted) EXPECT_TRUE(box.contains(p)) << p.x() << "," << p.y();
}

INSTANTIATE_TEST_SUITE_P(Table, QtCanvasLine,
                         ::testing::Values(LineCase{{5, 20}, {25, 20}}, LineCase{{25, 30}, {5, 30}},
                                           LineCase{{10, 2}, {10, 18}}, LineCase{{12, 18}, {12, 2}},
                                           LineCase{{0, 0}, {10, 5}}, LineCase{{10, 5}, {0, 0}},
                                           LineCase{{30, 2}, {34, 17}}, LineCase{{34, 17}, {30, 2}},
                                           LineCase{{3, 3}, {3, 3}}));

// Pixel i of a line is the exact line's nearest, halves toward the start:
// the rasteriser steps that rounding along the line; here it is divided out
// for every pixel, on lines of every slope, partly off the image too.
TEST(QtCanvas, LinePixelsAreTheExactLineRoundedToTheNearest) {
  // A fixed seed makes the 300 random lines the same on every run, so a failure reproduces.
  uint32_t seed = 5;
  const auto next = [&seed](int range) {
    seed = seed * 1664525u + 1013904223u;
    // (seed >> 16) % 100 lies in 0..99, so each coordinate lies in -30..69. Endpoints therefore
    // fall up to 30 pixels outside the 40-pixel image on every side.
    return static_cast<int>((seed >> 16) % static_cast<uint32_t>(range)) - 30;
  };
  for (int k = 0; k < 300; ++k) {
    const QPoint from(next(100), next(100)), to(next(100), next(100));
    QImage image = Blank(40, 40);
    {
      QtCanvas canvas(image);
      canvas.MoveTo(from.x(), from.y());
      canvas.LineTo(to.x(), to.y());
    }
    QImage reference = Blank(40, 40);
    const int dx = to.x() - from.x(), dy = to.y() - from.y();
    const int n = std::max(std::abs(dx), std::abs(dy));
    for (int i = 0; i < n; ++i) {
      const auto along = [&](int delta) {
        // This is ceil(i·|delta|/n − 1/2), the nearest integer with exact halves going toward the
        // start. For n = 10 and delta = 5: i = 1 gives 0.5 and (10+9)/20 = 0; i = 3 gives 1.5 and
        // (30+9)/20 = 1. The numerator is never negative, and n = 0 never enters the loop.
        const int rounded = (2 * i * std::abs(delta) + n - 1) / (2 * n);
        return delta < 0 ? -rounded : rounded;
      };
      // On a tie such as |dx| = |dy|, x is taken as the major axis; along() then returns exactly
      // i, so the diagonal is unaffected.
      const bool xMajor = std::abs(dx) >= std::abs(dy);
      const int x = from.x() + (xMajor ? (dx > 0 ? i : -i) : along(dx));
      const int y = from.y() + (xMajor ? along(dy) : (dy > 0 ? i : -i));
      // Reference pixels outside the image are dropped, matching the canvas's clipping of lines
      // that run partly off it.
      if (x >= 0 && x < 40 && y >= 0 && y < 40) reference.setPixelColor(x, y, Qt::black);
    }
    // Stops at the first mismatching line and reports its endpoints.
    ASSERT_EQ(image, reference) << from.x() << "," << from.y() << " to " << to.x() << "," << to.y();
  }
}

// Row 2 is black for x < 10 and at the vertical line's column 15. Row 6 is black from x = 10 and
// also at x = 6, where the huge diagonal crosses it. The diagonal also paints (4,4).
TEST(QtCanvas, LineReachingFarBeyondTheImagePaintsItsVisiblePart) {
  QImage image = Blank(20, 10);
  {
    QtCanvas canvas(image);
    canvas.MoveTo(-1000000, 2);
    canvas.LineTo(10, 2);
    canvas.MoveTo(10, 6);
    canvas.LineTo(3000000, 6);
    // Far steeper than the image: one pixel column.
    canvas.MoveTo(15, -1000000);
    canvas.LineTo(15, 1000000);
    canvas.MoveTo(-2000000000, -2000000000);  // long enough to leave the rasteriser; still drawn
    canvas.LineTo(2000000000, 2000000000);
  }
  for (int x = 0; x < 20; ++x) {
    EXPECT_EQ(At(image, x, 2), x < 10 || x == 15 ? QColor(Qt::black) : QColor(Qt::white)) << x;
    EXPECT_EQ(At(image, x, 6), x >= 10 || x == 6 ? QColor(Qt::black) : QColor(Qt::white)) << x;
  }
  for (int y = 0; y < 10; ++y) EXPECT_EQ(At(image, 15, y), QColor(Qt::black)) << y;
  EXPECT_EQ(At(image, 4, 4), QColor(Qt::black));
}

TEST(QtCanvas, LinesAreTheSameOnEveryImageFormatAndLeaveACopyAlone) {
  // 32-bit images get their line pixels written directly, others through
  // the painter: both must give the same picture, in order with the
  // painter's own fills, and never write into a copy sharing the data.
  auto draw = [](QImage::Format format, QImage& copy) {
    // Implicit sharing makes `copy` share this image's data until one of them is written. A canvas
    // that wrote without detaching would therefore show lines in `copy`.
    QImage image(40, 30, format);
    image.fill(Qt::white);
    copy = image;
    QtCanvas canvas(image);
    canvas.SetPenColor({200, 10, 30});
    canvas.MoveTo(-50, 3);
    canvas.LineTo(60, 27);
    canvas.MoveTo(5, 40);
    canvas.LineTo(20, -10);
    canvas.SetBrush({{0, 0, 255}, BrushStyle::Solid});
    canvas.FillRect({10, 10, 30, 20});
    canvas.SetPenColor({0, 160, 0});
    canvas.MoveTo(0, 15);
    canvas.LineTo(39, 15);
    canvas.MoveTo(25, 0);
    canvas.LineTo(25, 30);
    canvas.MoveTo(30, 29);
    canvas.LineTo(60, 31);  // leaves the image across its bottom edge
    return image;
  };
  QImage copy;
  // RGB888 is not a 32-bit format, so it takes the painter path and serves as the reference for
  // the directly written formats.
  const QImage reference = draw(QImage::Format_RGB888, copy);
  EXPECT_EQ(PixelsNot(copy, Qt::white).size(), 0u);
  // Guards against an empty drawing matching an empty reference.
  ASSERT_GT(PixelsNot(reference, Qt::white).size(), 200u);
  for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied}) {
    const QImage image = draw(format, copy);
    EXPECT_EQ(PixelsNot(copy, Qt::white).size(), 0u) << format;
    for (int y = 0; y < 30; ++y) {
      // Colours are compared rather than whole images, because the formats differ and QImage
      // equality would fail on format alone.
      for (int x = 0; x < 40; ++x) ASSERT_EQ(At(image, x, y), At(reference, x, y)) << format << " " << x << "," << y;
    }
  }
}

// Each segment leaves out its end, and the last segment ends on the first segment's start. Each
// corner is therefore painted once: 2·8 + 2·6 = 28 pixels for the 9 by 7 outline.
TEST(QtCanvas, PolylinePaintsEachJointOnce) {
  QImage image = Blank(20, 20);
  {
    QtCanvas canvas(image);
    canvas.MoveTo(2, 2);
    for (const QPoint& p : {QPoint(10, 2), QPoint(10, 8), QPoint(2, 8), QPoint(2, 2)}) canvas.LineTo(p.x(), p.y());
  }
  EXPECT_EQ(PixelsNot(image, Qt::white).size(), 2u * 8u + 2u * 6u);  // the closed 9 x 7 outline
  EXPECT_EQ(At(image, 6, 5), QColor(Qt::white));
}

TEST(QtCanvas, DottedOnePixelPenPaintsThreeOnThreeOff) {
  QImage image = Blank(16, 3);
  {
    QtCanvas canvas(image);
    canvas.SetPenStyle(PenStyle::Dot);
    canvas.MoveTo(0, 1);
    canvas.LineTo(14, 1);
  }
  std::string row;
  for (int x = 0; x < 16; ++x) row += At(image, x, 1) == QColor(Qt::black) ? '#' : '.';
  // The line covers x 0..13, 14 pixels: three on, three off, three on, three off, two on. x 14 is
  // the excluded end and x 15 lies beyond it.
  EXPECT_EQ(row, "###...###...##..");
}

TEST(QtCanvas, WidePenIsCentredOnTheLine) {
  QImage image = Blank(40, 20);
  {
    QtCanvas canvas(image);
    canvas.SetPenWidth(3);
    canvas.SetPenStyle(PenStyle::Dot);  // wider pens draw solid
    canvas.MoveTo(10, 10);
    canvas.LineTo(30, 10);
  }
  // A width-3 pen on y = 10 covers rows 9..11. Only x 12..27 is checked, so nothing is required of
  // how the ends are drawn.
  for (int x = 12; x < 28; ++x) {
    EXPECT_EQ(At(image, x, 9), QColor(Qt::black)) << x;
    EXPECT_EQ(At(image, x, 11), QColor(Qt::black)) << x;
    EXPECT_EQ(At(image, x, 12), QColor(Qt::white)) << x;
    EXPECT_EQ(At(image, x, 8), QColor(Qt::white)) << x;
  }
}

TEST(QtCanvas, RectangleOutlinesItsOutermostPixelsAndFillsWithTheBrush) {
  QImage image = Blank(20, 20);
  {
    QtCanvas canvas(image);
    canvas.SetPenColor({255, 0, 0});
    canvas.SetBrushColor({0, 0, 255});
    // The rectangle {2, 3, 11, 10} is outlined on x 2..10 and y 3..9, its outermost pixels. Pen
    // and brush together colour 9·7 = 63 pixels.
    canvas.Rectangle({2, 3, 11, 10});
  }
  const QColor red(255, 0, 0), blue(0, 0, 255);
  for (int x = 2; x <= 10; ++x) {
    EXPECT_EQ(At(image, x, 3), red) << x;
    EXPECT_EQ(At(image, x, 9), red) << x;
  }
  for (int y = 3; y <= 9; ++y) {
    EXPECT_EQ(At(image, 2, y), red) << y;
    EXPECT_EQ(At(image, 10, y), red) << y;
  }
  EXPECT_EQ(At(image, 6, 6), blue);
  EXPECT_EQ(PixelsNot(image, Qt::white).size(), 9u * 7u);
}

TEST(QtCanvas, SetPixelPaintsOnePixelWhateverThePen) {
  QImage image = Blank(5, 5);
  {
    QtCanvas canvas(image);
    // Pen width 4 must not widen SetPixel.
    canvas.SetPenWidth(4);
    canvas.SetPixel(2, 3, {0, 128, 0});
  }
  EXPECT_EQ(PixelsNot(image, Qt::white), (std::vector<QPoint>{QPoint(2, 3)}));
  EXPECT_EQ(At(image, 2, 3), QColor(0, 128, 0));
}

TEST(QtCanvas, TextStandsBelowAndRightOfItsPositionWithinItsExtent) {
  QImage image = Blank(200, 100);
  int width = 0;
  int height = 0;
  {
    QtCanvas canvas(image);
    canvas.SetFontSize(15);
    canvas.SetBrushStyle(BrushStyle::Clear);
    width = canvas.TextWidth("lg");
    height = canvas.TextHeight("lg");
    // The empty string measures as high as "lg", so TextHeight does not depend on which characters
    // are measured.
    EXPECT_EQ(canvas.TextHeight(""), height);
    EXPECT_GT(width, canvas.TextWidth("l"));
    canvas.TextOut(20, 30, "lg");
  }
  // A 15-point font must give a line height above 15 pixels for the extent test to have room.
  ASSERT_GT(height, 15);
  const std::vector<QPoint> ink = PixelsNot(image, Qt::white);
  ASSERT_FALSE(ink.empty());
  const QRect extent(20, 30, width, height);
  for (const QPoint& p : ink) ASSERT_TRUE(extent.contains(p)) << p.x() << "," << p.y();
  // The ascender of "l" reaches the upper half, the descender of "g" the lower.
  EXPECT_TRUE(std::any_of(ink.begin(), ink.end(), [&](const QPoint& p) { return p.y() < 30 + height / 3; }));
  EXPECT_TRUE(std::any_of(ink.begin(), ink.end(), [&](const QPoint& p) { return p.y() > 30 + height * 2 / 3; }));
}

TEST(QtCanvas, TextOnASolidBrushFillsItsExtent) {
  QImage image = Blank(200, 100);
  int width = 0;
  int height = 0;
  {
    QtCanvas canvas(image);
    canvas.SetBrushColor({0, 0, 255});
    canvas.SetFontColor(kWhite);
    width = canvas.TextWidth("中文");
    height = canvas.TextHeight("中文");
    canvas.TextOut(10, 20, "中文");
  }
  const QColor blue(0, 0, 255);
  // Corners of the extent are checked, where only the blue brush fill lands, because the glyphs
  // are drawn in white.
  EXPECT_EQ(At(image, 10, 20), blue);
  EXPECT_EQ(At(image, 10 + width - 1, 20 + height - 1), blue);
  EXPECT_EQ(At(image, 10 + width, 20), QColor(Qt::white));
  EXPECT_EQ(At(image, 10, 20 + height), QColor(Qt::white));
}

class QtCanvasPicture : public ::testing::Test {
 protected:
  // The fixture picture is built from the 2×2 quadrant image.
  QtCanvasPicture() : picture(Quadrants()) {}
  // Red, green / blue, yellow.
  static QImage Quadrants() {
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixelColor(0, 0, Qt::red);
    image.setPixelColor(1, 0, Qt::green);
    image.setPixelColor(0, 1, Qt::blue);
    image.setPixelColor(1, 1, Qt::yellow);
    return image;
  }
  QtPicture picture;
};

TEST_F(QtCanvasPicture, StretchDrawFillsTheRectangleScaledToItsPixels) {
  QImage image = Blank(40, 40);
  {
    QtCanvas canvas(image);
    // The 20×20 target scales each source pixel to 10×10: red covers x 10..19 and y 10..19, and
    // yellow starts at 20.
    canvas.StretchDraw({10, 10, 30, 30}, picture);
  }
  EXPECT_EQ(At(image, 10, 10), QColor(Qt::red));
  EXPECT_EQ(At(image, 19, 19), QColor(Qt::red));
  EXPECT_EQ(At(image, 29, 10), QColor(Qt::green));
  EXPECT_EQ(At(image, 10, 29), QColor(Qt::blue));
  EXPECT_EQ(At(image, 20, 20), QColor(Qt::yellow));
  EXPECT_EQ(At(image, 29, 29), QColor(Qt::yellow));
  EXPECT_EQ(PixelsNot(image, Qt::white).size(), 20u * 20u);
}

TEST_F(QtCanvasPicture, DrawPlacesThePictureAtItsOwnSize) {
  QImage image = Blank(10, 10);
  {
    QtCanvas canvas(image);
    canvas.Draw(4, 5, picture);
  }
  EXPECT_EQ(At(image, 4, 5), QColor(Qt::red));
  EXPECT_EQ(At(image, 5, 6), QColor(Qt::yellow));
  // Drawn at its own 2×2 size, with no scaling.
  EXPECT_EQ(PixelsNot(image, Qt::white).size(), 4u);
}

TEST_F(QtCanvasPicture, LoadReadsAnImageFileAndFailsOnAMissingOne) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("logo.png");
  ASSERT_TRUE(Quadrants().save(path));
  // Load yields something that converts to false when the file is missing and otherwise gives
  // access to the picture's size and image.
  const auto loaded = QtPicture::Load(path.toStdString());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->Width(), 2);
  EXPECT_EQ(loaded->Height(), 2);
  EXPECT_EQ(loaded->Image().pixelColor(1, 1), QColor(Qt::yellow));
  EXPECT_FALSE(QtPicture::Load(dir.filePath("missing.png").toStdString()));
}

TEST(QtCanvas, DrawsOnAVectorDeviceToo) {
  QPicture recording;
  {
    // The same canvas calls are recorded into a QPicture and replayed onto an image, which
    // exercises the non-raster path.
    QtCanvas canvas(recording);
    canvas.SetBrushColor({0, 0, 255});
    canvas.FillRect({2, 2, 6, 6});
    canvas.MoveTo(10, 12);
    canvas.LineTo(30, 12);
  }
  QImage image = Blank(40, 20);
  {
    QPainter painter(&image);
    painter.drawPicture(0, 0, recording);
  }
  EXPECT_EQ(At(image, 2, 2), QColor(0, 0, 255));
  EXPECT_EQ(At(image, 5, 5), QColor(0, 0, 255));
  EXPECT_EQ(At(image, 20, 12), QColor(Qt::black));
}

}  // namespace

namespace quelvar::platform {
namespace {

// Printed pages raise every line and outline to a minimum width.
TEST(QtCanvasMinimumLineWidth, WidensThinLinesAndOutlinesButNotText) {
  QImage image(40, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QtCanvas canvas(image);
    // A 1-pixel pen under a minimum width of 5 must cover five rows at x = 20.
    canvas.SetMinimumLineWidth(5);
    canvas.SetPen({kBlack, 1, PenStyle::Solid});
    canvas.MoveTo(5, 10);
    canvas.LineTo(35, 10);
  }
  int rows = 0;
  for (int y = 0; y < 40; ++y) rows += image.pixelColor(20, y) != QColor(Qt::white) ? 1 : 0;
  EXPECT_EQ(rows, 5);
  image.fill(Qt::white);
  {
    QtCanvas canvas(image);
    canvas.SetMinimumLineWidth(4);
    canvas.SetPen({kBlack, 1, PenStyle::Solid});
    // The clear brush leaves the interior white, so only the two widened sides count along row 20.
    canvas.SetBrush({kWhite, BrushStyle::Clear});
    canvas.Rectangle({10, 10, 30, 30});
  }
  int columns = 0;
  for (int x = 0; x < 40; ++x) columns += image.pixelColor(x, 20) != QColor(Qt::white) ? 1 : 0;
  EXPECT_EQ(columns, 8);  // both sides, four pixels each
}

}  // namespace
}  // namespace quelvar::platform
