#include "engine/picture/agg_renderer.h"
#include "engine/picture/path_geometry.h"
#include "engine/picture/picture.h"

#include "tests/engine/picture/picture_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace vx::test {
namespace {

using Values = std::vector<int>;

// White drawing on a black Gray8 picture: each pixel's value is the coverage AGG computed.
Picture Canvas(unsigned width = 14, unsigned height = 14) {
	Picture picture(width, height, Picture::Gray8);
	picture.ClearRGBA(0, 0, 0);
	picture.SetFillColorRGBA(1, 1, 1);
	picture.SetPenColorRGBA(1, 1, 1);
	return picture;
}

Values Row(const Picture &picture, int y) {
	Values row;
	for (unsigned x = 0; x < picture.GetWidth(); ++x)
		row.push_back(picture.GetPixelAddress(int(x), y)[0]);
	return row;
}

Values Column(const Picture &picture, int x) {
	Values column;
	for (unsigned y = 0; y < picture.GetHeight(); ++y)
		column.push_back(picture.GetPixelAddress(x, int(y))[0]);
	return column;
}

int CountNonZero(const Picture &picture) {
	int count = 0;
	for (uint8_t v : Bytes(picture))
		count += v != 0;
	return count;
}

// A closed polygon through the points, added to the current path.
void AddPolygon(Picture &picture, std::initializer_list<std::pair<float, float>> points) {
	bool first = true;
	for (const auto &[x, y] : points) {
		if (first)
			picture.MoveTo(x, y);
		else
			picture.LineTo(x, y);
		first = false;
	}
	picture.ClosePolygon();
}

const agg::path_storage &PathOf(Picture &picture) {
	return static_cast<AGGRenderer<Picture::Gray8> &>(picture.GetRenderer()).path;
}

struct LineCase {
	const char *name;
	Picture::PenCap cap;
	float y;
	int row;          // the row checked
	Values values;    // that row
	int rows_touched; // rows with any coverage
};

TEST(VectorDrawingTest, OnePixelLinesOnAndBetweenPixelCentresWithEachCap) {
	const Values none(14, 0);
	const LineCase cases[] = {
	    // On the pixel edge y = 10: rows 9 and 10 each half covered.
	    {"edge butt", Picture::ButtCap, 10, 9, {128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 0, 0, 0, 0}, 2},
	    {"edge butt lower",
	     Picture::ButtCap,
	     10,
	     10,
	     {128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 0, 0, 0, 0},
	     2},
	    // Through the pixel centres y = 10.5: row 10 fully, from x = 2 to 10 exactly.
	    {"centre butt", Picture::ButtCap, 10.5f, 10, {0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0}, 1},
	    // Square and round caps reach half the width beyond each end.
	    {"centre square",
	     Picture::SquareCap,
	     10.5f,
	     10,
	     {0, 128, 255, 255, 255, 255, 255, 255, 255, 255, 128, 0, 0, 0},
	     1},
	    {"centre round", Picture::RoundCap, 10.5f, 10, {0, 84, 255, 255, 255, 255, 255, 255, 255, 255, 84, 0, 0, 0}, 1},
	};
	for (const LineCase &c : cases) {
		SCOPED_TRACE(c.name);
		Picture picture = Canvas();
		picture.SetPenCap(c.cap);
		picture.DrawLine(c.y == 10 ? 0 : 2, c.y, 10, c.y); // the edge lines start at x = 0
		EXPECT_EQ(Row(picture, c.row), c.values);
		int touched = 0;
		for (int y = 0; y < 14; ++y)
			touched += Row(picture, y) != none;
		EXPECT_EQ(touched, c.rows_touched);
	}
}

TEST(VectorDrawingTest, DefaultStateFillsARectangleAndStrokesItsOutlineAcrossTheEdges) {
	Picture picture = Canvas();
	picture.SetPenColorRGBA(0.5f, 0.5f, 0.5f); // 128, so the stroke shows over the white fill
	picture.DrawRect(2, 2, 8, 8);
	const Values outer{0, 32, 64, 64, 64, 64, 64, 64, 32, 0, 0, 0, 0, 0};
	const Values edge{0, 64, 159, 191, 191, 191, 191, 159, 64, 0, 0, 0, 0, 0};
	const Values inner{0, 64, 191, 255, 255, 255, 255, 191, 64, 0, 0, 0, 0, 0};
	const Values none(14, 0);
	const Values expected_rows[14] = {none, outer, edge, inner, inner, inner, inner,
	                                  edge, outer, none, none,  none,  none,  none};
	for (int y = 0; y < 14; ++y)
		EXPECT_EQ(Row(picture, y), expected_rows[y]) << "row " << y;
}

TEST(VectorDrawingTest, FillAloneCoversWholePixelsAndCornerOrderDoesNotMatter) {
	const float corners[][4] = {{2, 3, 9, 7}, {9, 7, 2, 3}, {9, 3, 2, 7}, {2, 7, 9, 3}};
	Picture reference;
	for (const auto &c : corners) {
		Picture picture = Canvas();
		picture.SetPenMode(Picture::PenNone);
		picture.DrawRect(c[0], c[1], c[2], c[3]);
		EXPECT_EQ(Row(picture, 5), (Values{0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0}));
		EXPECT_EQ(Column(picture, 4), (Values{0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0}));
		EXPECT_EQ(CountNonZero(picture), 7 * 4);
		if (reference.GetFormat() == Picture::InvalidFormat)
			reference = picture;
		EXPECT_EQ(Bytes(picture), Bytes(reference));
	}
}

TEST(VectorDrawingTest, ModesDecideWhatIsDrawnAndThePathIsAlwaysEmptied) {
	struct Case {
		Picture::BrushMode brush;
		Picture::PenMode pen;
		// Non-zero pixels for the square from 2.5 to 6.5: the fill touches 5 × 5 pixels (half of
		// each edge pixel), the stroke the ring of 5 × 5 − 3 × 3.
		int pixels;
	};
	const Case cases[] = {{Picture::BrushNone, Picture::PenNone, 0},
	                      {Picture::BrushSolid, Picture::PenNone, 25},
	                      {Picture::BrushNone, Picture::PenSolid, 16},
	                      {Picture::BrushSolid, Picture::PenSolid, 25},
	                      // Anything but exactly 1 disables the step.
	                      {Picture::BrushMode(2), Picture::PenMode(-1), 0}};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.brush << "/" << c.pen);
		Picture picture = Canvas();
		picture.SetFillMode(c.brush);
		picture.SetPenMode(c.pen);
		AddPolygon(picture, {{2.5f, 2.5f}, {6.5f, 2.5f}, {6.5f, 6.5f}, {2.5f, 6.5f}});
		picture.DrawPath();
		EXPECT_EQ(CountNonZero(picture), c.pixels);
		EXPECT_EQ(PathOf(picture).total_vertices(), 0u);
	}
}

TEST(VectorDrawingTest, AnOpenLineHasNoAreaToFill) {
	Picture picture = Canvas();
	picture.SetPenMode(Picture::PenNone);
	picture.DrawLine(1, 1, 12, 12);
	EXPECT_EQ(CountNonZero(picture), 0);
	// An open polyline is closed for filling.
	picture.MoveTo(2, 2);
	picture.LineTo(10, 2);
	picture.LineTo(10, 10);
	picture.DrawPath();
	EXPECT_EQ(Row(picture, 5)[9], 255);
	EXPECT_EQ(Row(picture, 5)[3], 0);
}

TEST(VectorDrawingTest, ClosePolygonAddsOneEndOnlyAfterAVertex) {
	Picture picture = Canvas();
	picture.ClosePolygon();
	EXPECT_EQ(PathOf(picture).total_vertices(), 0u);
	picture.MoveTo(1, 1);
	picture.LineTo(5, 1);
	picture.ClosePolygon();
	picture.ClosePolygon();
	EXPECT_EQ(PathOf(picture).total_vertices(), 3u);
	double x, y;
	EXPECT_TRUE(agg::is_end_poly(PathOf(picture).vertex(2, &x, &y)));
	EXPECT_TRUE(agg::is_close(PathOf(picture).vertex(2, &x, &y)));
}

TEST(VectorDrawingTest, EllipseVertexCountsGrowWithTheSquareRootOfTheRadius) {
	struct Case {
		float rx, ry;
		unsigned steps;
	};
	const Case cases[] = {{10, 10, 20}, {100, 100, 63},      {1000, 1000, 199},  {10, 30, 28},
	                      {0, 0, 2},    {10000, 10000, 628}, {1e6f, 1e6f, 6283}, {-10, -10, 20}};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.rx << " " << c.ry);
		EXPECT_EQ(path_geometry::EllipseSteps(c.rx, c.ry), c.steps);
		Picture picture = Canvas();
		picture.MoveTo(0, 0);
		picture.LineTo(1, 1);
		picture.AddEllipse(5, 5, c.rx, c.ry);
		// The ellipse starts its own sub-path: a move-to, the line-tos, one closing end-poly.
		const agg::path_storage &path = PathOf(picture);
		ASSERT_EQ(path.total_vertices(), 2 + c.steps + 1);
		double x, y;
		EXPECT_TRUE(agg::is_move_to(path.vertex(2, &x, &y)));
		EXPECT_DOUBLE_EQ(x, 5.0 + c.rx);
		EXPECT_DOUBLE_EQ(y, 5.0);
		const unsigned end = path.vertex(2 + c.steps, &x, &y);
		EXPECT_TRUE(agg::is_end_poly(end) && agg::is_close(end) && agg::is_ccw(end));
	}
	// Beyond AGG's count near a radius of 1e8 the count stops growing; radii that are no number
	// give the smallest shape.
	EXPECT_EQ(path_geometry::EllipseSteps(1e15, 1e15), path_geometry::kMaxEllipseSteps);
	EXPECT_EQ(path_geometry::EllipseSteps(std::numeric_limits<double>::infinity(), 1), path_geometry::kMaxEllipseSteps);
	EXPECT_EQ(path_geometry::EllipseSteps(std::nan(""), 1), 2u);
}

TEST(VectorDrawingTest, CirclesAndEllipsesRunTheSameWayAndOppositeContoursCutHoles) {
	Picture picture = Canvas(20, 20);
	picture.SetPenMode(Picture::PenNone);
	picture.AddCircle(10, 10, 8);
	// Counter to the circle's direction: a hole under the non-zero rule.
	AddPolygon(picture, {{7, 7}, {7, 13}, {13, 13}, {13, 7}});
	picture.DrawPath();
	EXPECT_EQ(Row(picture, 10)[10], 0);
	EXPECT_EQ(Row(picture, 10)[4], 255);
	// The same square in the circle's direction merges with it.
	picture.AddEllipse(10, 10, 8, 8);
	AddPolygon(picture, {{7, 7}, {13, 7}, {13, 13}, {7, 13}});
	picture.DrawPath();
	EXPECT_EQ(Row(picture, 10)[10], 255);
	// DrawCircle equals DrawEllipse with equal radii.
	Picture circle = Canvas(20, 20), ellipse = Canvas(20, 20);
	circle.DrawCircle(9.5f, 10, 6.25f);
	ellipse.DrawEllipse(9.5f, 10, 6.25f, 6.25f);
	EXPECT_EQ(Bytes(circle), Bytes(ellipse));
	EXPECT_GT(CountNonZero(circle), 100);
}

TEST(VectorDrawingTest, RoundedRectanglesWithoutRadiusAreRectangles) {
	Picture rounded = Canvas(), plain = Canvas();
	rounded.SetPenMode(Picture::PenNone);
	plain.SetPenMode(Picture::PenNone);
	rounded.DrawRoundedRect(9, 10, 2, 3, 0);
	plain.DrawRect(2, 3, 9, 10);
	EXPECT_EQ(Bytes(rounded), Bytes(plain));
	// With a radius the corners lose coverage, the edge middles keep it.
	Picture corners = Canvas();
	corners.SetPenMode(Picture::PenNone);
	corners.DrawRoundedRect(2, 3, 9, 10, 3);
	EXPECT_LT(Row(corners, 3)[2], 64);
	EXPECT_EQ(Row(corners, 3)[5], 255);
	EXPECT_EQ(Row(corners, 6)[2], 255);
	// A radius above half a side makes the arcs cross; it still draws, inside the picture.
	Picture crossed = Canvas();
	crossed.DrawRoundedRect(4, 4, 8, 8, 5);
	EXPECT_GT(CountNonZero(crossed), 0);
}

TEST(VectorDrawingTest, ShortcutsDrawAPendingPathFirstAndNeverExtendIt) {
	Picture picture = Canvas();
	picture.SetPenMode(Picture::PenNone);
	picture.MoveTo(0, 0);
	picture.LineTo(4, 0);
	picture.LineTo(4, 4);
	picture.LineTo(0, 4);
	picture.DrawRect(8, 8, 12, 12);
	// The pending square was filled on its own; the rectangle too; nothing joined them.
	EXPECT_EQ(CountNonZero(picture), 32);
	EXPECT_EQ(Row(picture, 6), Values(14, 0));
	EXPECT_EQ(PathOf(picture).total_vertices(), 0u);
}

TEST(VectorDrawingTest, TranslucentPenShowsTheFillThrough) {
	Picture picture = Canvas();
	picture.SetFillColorRGBA(1, 1, 1);
	picture.SetPenColorRGBA(0, 0, 0, 0.5f);
	picture.SetPenWidth(2);
	picture.DrawRect(3, 3, 10, 10);
	// On the edge x = 3 the stroke covers x 2..4: half over the fill, half over the background.
	EXPECT_EQ(Row(picture, 6)[2], 0);
	EXPECT_EQ(Row(picture, 6)[3], 127);
	EXPECT_EQ(Row(picture, 6)[6], 255);
}

TEST(VectorDrawingTest, EveryFormatDrawsTheConvertedFillColour) {
	for (Picture::Format format : kAllFormats) {
		SCOPED_TRACE(FormatName(format));
		Picture drawn(6, 6, format), put(6, 6, format);
		drawn.ClearRGBA(0, 0, 0, 0);
		put.ClearRGBA(0, 0, 0, 0);
		drawn.SetFillColorRGBA(0.2f, 0.4f, 0.6f, 1);
		drawn.SetPenMode(Picture::PenNone);
		drawn.DrawRect(1, 1, 5, 5);
		for (int y = 1; y < 5; ++y)
			for (int x = 1; x < 5; ++x)
				put.PutPixelRGBA(x, y, 0.2f, 0.4f, 0.6f, 1);
		EXPECT_EQ(Bytes(drawn), Bytes(put));
		// A component of 1.5 in an 8-bit channel keeps the low bits of 383: 127.
		if (format == Picture::RGB8) {
			drawn.SetFillColorRGBA(1.5f, 0, 0);
			drawn.DrawRect(0, 0, 1, 1);
			EXPECT_EQ(drawn.GetPixelAddress(0, 0)[0], 127);
		}
	}
}

TEST(VectorDrawingTest, NothingIsWrittenOutsideThePictureOrTheClipBox) {
	Picture picture = Canvas(10, 10);
	picture.SetPenMode(Picture::PenNone);
	picture.SetClipping(2, 3, 6, 7);
	picture.DrawRect(-5, -5, 20, 20);
	EXPECT_EQ(CountNonZero(picture), 5 * 5);
	EXPECT_EQ(Row(picture, 5), (Values{0, 0, 255, 255, 255, 255, 255, 0, 0, 0}));
	// An empty clip box draws nothing and still empties the path.
	picture.SetClipping(20, 20, 30, 30);
	picture.ClearRGBA(0, 0, 0);
	picture.AddCircle(5, 5, 4);
	picture.DrawPath();
	EXPECT_EQ(CountNonZero(picture), 0);
	EXPECT_EQ(PathOf(picture).total_vertices(), 0u);
}

TEST(VectorDrawingTest, AbsurdGeometryIsClippedOrRefusedWithoutCostingTimeOrMemory) {
	// A circle with a radius of 1e15 around the corner covers the whole picture.
	Picture picture = Canvas(16, 16);
	picture.SetPenMode(Picture::PenNone);
	picture.DrawCircle(0, 0, 1e15f);
	EXPECT_EQ(CountNonZero(picture), 256);
	// A line from -1e30 to 1e30 through the centres of row 5 covers just that row.
	picture = Canvas(16, 16);
	picture.DrawLine(-1e30f, 5.5f, 1e30f, 5.5f);
	EXPECT_EQ(Row(picture, 5), Values(16, 255));
	EXPECT_EQ(CountNonZero(picture), 16);
	// Huge pens with round caps and joins, and huge corner radii, finish and stay inside.
	picture = Canvas(16, 16);
	picture.SetPenWidth(1e30f);
	picture.SetPenCap(Picture::RoundCap);
	picture.SetLineJoin(Picture::RoundJoin);
	picture.DrawLine(3, 3, 9, 12);
	EXPECT_EQ(CountNonZero(picture), 256);
	picture = Canvas(16, 16);
	picture.DrawRoundedRect(-1e20f, -1e20f, 1e20f, 1e20f, 1e19f);
	EXPECT_EQ(CountNonZero(picture), 256);
	// Coordinates that are no numbers: the whole path draws nothing.
	const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
	for (int shape = 0; shape < 5; ++shape) {
		SCOPED_TRACE(shape);
		picture = Canvas(16, 16);
		picture.MoveTo(2, 2);
		picture.LineTo(12, 2);
		picture.LineTo(12, 12);
		switch (shape) {
		case 0: picture.LineTo(nan, 4); break;
		case 1: picture.LineTo(2, inf); break;
		case 2: picture.AddEllipse(5, 5, nan, 3); break;
		case 3: picture.AddRoundedRect(1, 1, 5, 5, inf); break;
		case 4: picture.AddCircle(-inf, 3, 2); break;
		}
		picture.DrawPath();
		EXPECT_EQ(CountNonZero(picture), 0);
		EXPECT_EQ(PathOf(picture).total_vertices(), 0u);
	}
	// A pen width that is no number strokes nothing but the fill still shows.
	picture = Canvas(16, 16);
	picture.SetPenWidth(nan);
	picture.DrawRect(2, 2, 6, 6);
	EXPECT_EQ(CountNonZero(picture), 16);
}

TEST(VectorDrawingTest, CapsAndJoinsOutsideTheirEnumerationsDrawAsTheDefaults) {
	Picture odd = Canvas(), plain = Canvas();
	odd.SetPenWidth(3);
	plain.SetPenWidth(3);
	odd.SetPenCap(Picture::PenCap(7));
	odd.SetLineJoin(Picture::LineJoin(-3));
	odd.SetInnerJoin(Picture::InnerJoin(99));
	for (Picture *p : {&odd, &plain}) {
		p->SetFillMode(Picture::BrushNone);
		p->MoveTo(2, 2);
		p->LineTo(11, 3);
		p->LineTo(4, 11);
		p->DrawPath();
	}
	EXPECT_EQ(Bytes(odd), Bytes(plain));
	EXPECT_GT(CountNonZero(plain), 10);
}

TEST(VectorDrawingTest, ReallocationResetsStateAndPathWhileACopyCarriesOnlyTheState) {
	Picture picture = Canvas();
	SetDrawingState(picture);
	picture.MoveTo(1, 1);
	picture.LineTo(5, 5);
	Picture copy(picture);
	ExpectChangedDrawingState(copy.GetRenderer());
	EXPECT_EQ(PathOf(copy).total_vertices(), 0u);
	// Same size and format: everything stays, the path included.
	ASSERT_TRUE(picture.AllocAs(14, 14, Picture::Gray8));
	EXPECT_EQ(PathOf(picture).total_vertices(), 2u);
	ASSERT_TRUE(picture.AllocAs(15, 14, Picture::Gray8));
	ExpectDefaultDrawingState(picture.GetRenderer());
	EXPECT_EQ(PathOf(picture).total_vertices(), 0u);
	// An empty picture ignores paths and drawing.
	Picture empty;
	empty.MoveTo(1, 1);
	empty.LineTo(3, 3);
	empty.DrawLine(0, 0, 3, 3);
	empty.DrawCircle(1, 1, 1);
	empty.DrawPath();
	EXPECT_EQ(empty.GetData(), nullptr);
}

} // namespace
} // namespace vx::test
