// How long runs of one geometry and material are drawn: the way that has cost less per primitive,
// after both were measured, with the other tried again now and then; short runs always instanced.
#include "engine/render_system/draw_path_chooser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx::render {
namespace {

using Path = DrawPathChooser::Path;
constexpr uint32_t kRun = DrawPathChooser::kMeasuredRun;

// Runs frames in which every run of kRun primitives costs what cost(way) says per primitive; the
// way each frame chose.
template <class Cost> std::vector<Path> Frames(DrawPathChooser &chooser, int count, Cost cost) {
	std::vector<Path> ways;
	for (int f = 0; f < count; ++f) {
		chooser.BeginFrame();
		const Path way = chooser.PathFor(kRun);
		ways.push_back(way);
		chooser.Record(way, cost(way) * kRun, kRun);
	}
	return ways;
}

TEST(DrawPathChooser, FollowsTheCheaperWayAndProbesTheOther) {
	const struct {
		const char *name;
		double instanced, single;
		Path expected;
	} cases[] = {
	    {"single draws cheaper, as on a software rasterizer", 3e-6, 1e-6, DrawPathChooser::Single},
	    {"instancing cheaper, as on a GPU", 1e-7, 1e-6, DrawPathChooser::Instanced},
	    {"a tie keeps instancing", 1e-6, 1e-6, DrawPathChooser::Instanced},
	};
	for (const auto &c : cases) {
		DrawPathChooser chooser;
		const std::vector<Path> ways = Frames(chooser, 4 + 3 * int(DrawPathChooser::kProbeInterval), [&](Path way) {
			return way == DrawPathChooser::Instanced ? c.instanced : c.single;
		});
		// Until both are measured twice, the frames alternate, instancing first.
		EXPECT_EQ(std::vector<Path>(ways.begin(), ways.begin() + 4),
		          (std::vector<Path>{DrawPathChooser::Instanced, DrawPathChooser::Single, DrawPathChooser::Instanced,
		                             DrawPathChooser::Single}))
		    << c.name;
		int other = 0;
		for (size_t f = 4; f < ways.size(); ++f)
			other += ways[f] != c.expected;
		EXPECT_EQ(other, 3) << c.name << ": one probe in every " << DrawPathChooser::kProbeInterval << " frames";
		EXPECT_GT(chooser.GetCost(DrawPathChooser::Instanced), 0) << c.name;
		EXPECT_GT(chooser.GetCost(DrawPathChooser::Single), 0) << c.name;
	}
}

TEST(DrawPathChooser, ShortRunsAreInstancedAndNotMeasured) {
	DrawPathChooser chooser;
	Frames(chooser, 8, [](Path way) { return way == DrawPathChooser::Instanced ? 5e-6 : 1e-6; });
	chooser.BeginFrame();
	EXPECT_EQ(chooser.PathFor(kRun), DrawPathChooser::Single);
	EXPECT_EQ(chooser.PathFor(kRun - 1), DrawPathChooser::Instanced);
	EXPECT_EQ(chooser.PathFor(2), DrawPathChooser::Instanced);
	const double before = chooser.GetCost(DrawPathChooser::Instanced);
	chooser.Record(DrawPathChooser::Instanced, 1.0, kRun - 1);
	chooser.BeginFrame();
	EXPECT_EQ(chooser.GetCost(DrawPathChooser::Instanced), before);
}

// A way that becomes dearer (another scene, another load) is left at the next probes.
TEST(DrawPathChooser, AChangeOfCostIsFollowed) {
	DrawPathChooser chooser;
	Frames(chooser, 40, [](Path way) { return way == DrawPathChooser::Instanced ? 1e-7 : 1e-6; });
	const std::vector<Path> after = Frames(chooser, 8 * int(DrawPathChooser::kProbeInterval),
	                                       [](Path way) { return way == DrawPathChooser::Instanced ? 1e-5 : 1e-6; });
	EXPECT_EQ(after.back(), DrawPathChooser::Single);
}

} // namespace
} // namespace vx::render
