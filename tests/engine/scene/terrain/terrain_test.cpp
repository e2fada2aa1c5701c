// The terrain component without a render system: its settings and their clamps, the rebuild that
// waits for both paths, the bounds pyramid and box it leaves in the renderable, setters that wait
// for the scene's commit, and its reflected type read and written through the setters.
#include "engine/scene/terrain/terrain.h"

#include "engine/math/frustum_planes.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/math_types.h"
#include "engine/reflection/serialization.h"
#include "engine/reflection/type.h"
#include "engine/reflection/type_field.h"
#include "engine/reflection/type_registry.h"
#include "engine/scene/nodes/component_factory.h"
#include "engine/scene/nodes/core_components.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_types.h"
#include "engine/scene/terrain/terrain_renderable.h"
#include "engine/scene/transforms/transform.h"
#include "tests/engine/reflection/document_forms.h"
#include "tests/engine/reflection/memory_scope_names.h"
#include "tests/engine/scene/scene_doubles.h"
#include "tests/engine/scene/terrain/heightmap_folder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace vx::core {
namespace {

using test::Bytes;
using test::CommitNow;
using test::RawSamples;

// The box of the default size (1024, 128, 1024): centred on the node in X and Z, so half of 1024
// to either side, and standing on Y = 0 with the full 128 above it.
const MinMax kDefaultBox(Vector3(-512, 0, -512), Vector3(512, 128, 512));

// Each test starts from a fresh ramp.raw and reaches the built bounds through the terrain's
// renderable, so no render system is needed to see what a rebuild did.
class TerrainTest : public test::HeightmapFolder {
protected:
	static void SetUpTestSuite() {
		static std::once_flag once;
		// gtest calls SetUpTestSuite again when the tests are repeated in one process. The static
		// flag keeps the registration below from running a second time.
		std::call_once(once, [] {
			TypeRegistry &registry = GetTypeRegistry();
			RegisterBasicTypes(registry);
			RegisterMathTypes(registry);
			RegisterSceneTypes(registry);
		});
	}
	void SetUp() override {
		// The base has to set up before Write can put a file down. Writing the ramp again for each
		// test matters because one test overwrites ramp.raw with other samples.
		HeightmapFolder::SetUp();
		Write("ramp.raw", test::Ramp16());
	}

	// Outside a scene every setter applies at once.
	static shared_ptr<Terrain> RampTerrain() {
		// The first path only stores itself; the rebuild happens inside SetSurfaceShader, so the
		// terrain comes back already built. The default resolution of 1024 x 1024 at 16 bits is
		// what the ramp file holds, so neither has to be set here.
		shared_ptr<Terrain> terrain(new Terrain);
		terrain->SetHeightmap("ramp.raw");
		terrain->SetSurfaceShader("terrain.isl");
		return terrain;
	}
	// Returns a reference into the renderable, not a copy: it shows later rebuilds of the same
	// terrain, and it must not be used once the renderable is gone.
	static const TerrainBoundsPyramid &PyramidOf(const Terrain &terrain) {
		return terrain.GetTerrainRenderable()->pyramid;
	}
};

TEST_F(TerrainTest, ANewTerrainHoldsItsDefaultsAndNothingToDraw) {
	shared_ptr<Terrain> terrain(new Terrain);
	EXPECT_STREQ(terrain->GetAspect().text(), "Terrain");
	EXPECT_STREQ(terrain->GetConcreteType()->GetName(), "vx::core::Terrain");
	EXPECT_STREQ(terrain->GetHeightmap().text(), "");
	EXPECT_EQ(terrain->GetHeightmapResolution(), iVector2(1024, 1024));
	EXPECT_EQ(terrain->GetHeightmapBpp(), 16u);
	EXPECT_EQ(terrain->GetSize(), Vector3(1024, 128, 1024));
	EXPECT_STREQ(terrain->GetSurfaceShader().text(), "");
	EXPECT_EQ(terrain->GetPatchSubdivisionThreshold(), 16);
	EXPECT_EQ(terrain->GetMaxRecursion(), 24);
	EXPECT_EQ(terrain->GetMinPrecision(), 1.f);
	EXPECT_FALSE(terrain->GetWireframe());
	// With no path set there is nothing to load, so a new terrain already counts as Ready although
	// its pyramid is not built.
	EXPECT_EQ(terrain->GetState(), Ready);
	ASSERT_NE(terrain->GetRenderable(), nullptr);
	// The cast turns the concrete pointer into its IRenderable base before comparing, so both
	// sides name the same subobject.
	EXPECT_EQ(terrain->GetRenderable(), static_cast<render::IRenderable *>(terrain->GetTerrainRenderable()));
	EXPECT_FALSE(PyramidOf(*terrain).IsBuilt());
	EXPECT_EQ(terrain->GetTerrainRenderable()->heightmap_texture, nullptr);
	EXPECT_EQ(terrain->GetTerrainRenderable()->surface_shader, nullptr);

	// The factory makes components by their type name, so the core components must be registered
	// in it before Make can find the terrain.
	ComponentFactory factory;
	RegisterCoreComponents(factory);
	shared_ptr<Component> made(factory.Make("vx::core::Terrain"));
	ASSERT_NE(dynamic_cast<Terrain *>(made.get()), nullptr);
	EXPECT_STREQ(made->GetAspect().text(), "Terrain");
}

TEST_F(TerrainTest, TuningSettersClampTheirValues) {
	const float nan = std::numeric_limits<float>::quiet_NaN();
	shared_ptr<Terrain> terrain(new Terrain);
	const struct {
		// Pairs of the value given and the value the getter must answer. Recursion is held to 0 to
		// 32, so 40 becomes 32 and -3 becomes 0; the threshold has a floor of 1, so 0 and -9 both
		// become 1. The rows already at a limit show that the limits themselves are allowed.
		int32_t given, kept;
	} recursions[] = {{40, 32}, {-3, 0}, {0, 0}, {32, 32}, {7, 7}}, thresholds[] = {{0, 1}, {2, 2}, {-9, 1}, {1, 1}};
	for (const auto &c : recursions) {
		terrain->SetMaxRecursion(c.given);
		EXPECT_EQ(terrain->GetMaxRecursion(), c.kept) << c.given;
	}
	for (const auto &c : thresholds) {
		terrain->SetPatchSubdivisionThreshold(c.given);
		EXPECT_EQ(terrain->GetPatchSubdivisionThreshold(), c.kept) << c.given;
	}
	// The precision has a floor of 0.01. The NaN row is there because a comparison with NaN is
	// false: a clamp written as "if below the floor, raise it" would let NaN through.
	const struct {
		float given, kept;
	} precisions[] = {{0, 0.01f}, {-1, 0.01f}, {0.01f, 0.01f}, {0.5f, 0.5f}, {nan, 0.01f}};
	for (const auto &c : precisions) {
		terrain->SetMinPrecision(c.given);
		EXPECT_EQ(terrain->GetMinPrecision(), c.kept) << c.given;
	}
	terrain->SetWireframe(true);
	EXPECT_TRUE(terrain->GetWireframe());
	// None of them rebuilds.
	EXPECT_FALSE(PyramidOf(*terrain).IsBuilt());
}

// The pyramid of the ramp: each finest cell holds the lowest and highest of its 4 x 4 samples,
// each coarser cell the fold of its four children; the box spans the size around the node.
TEST_F(TerrainTest, TheRampFoldsIntoThePyramidAndTheBox) {
	shared_ptr<Terrain> terrain = RampTerrain();
	const TerrainBoundsPyramid &pyramid = PyramidOf(*terrain);
	ASSERT_TRUE(pyramid.IsBuilt());
	EXPECT_EQ(terrain->GetTerrainRenderable()->local_box, kDefaultBox);
	const Bytes ramp = test::Ramp16();
	// Views the file's bytes as 16-bit samples in the host's byte order, row by row with 1024
	// samples a row, as the index z * 1024 + x below expects.
	const uint16_t *samples = reinterpret_cast<const uint16_t *>(ramp.data());
	const TerrainBoundsLevel &finest = pyramid.GetFinestLevel();
	ASSERT_EQ(finest.side, 256u);
	ASSERT_EQ(finest.cells.count(), 65536u);
	for (uint32_t r = 0; r < 256; ++r)
		for (uint32_t c = 0; c < 256; ++c) {
			// Starts inverted, lowest at the top of the scale and highest at the bottom, so the
			// first sample replaces both.
			uint16_t low = 65535, high = 0;
			for (uint32_t z = 4 * r; z < 4 * r + 4; ++z)
				for (uint32_t x = 4 * c; x < 4 * c + 4; ++x) {
					low = std::min(low, samples[z * 1024 + x]);
					high = std::max(high, samples[z * 1024 + x]);
				}
			// ASSERT stops at the first wrong cell; with 65536 cells, EXPECT could bury the log in
			// failures.
			ASSERT_EQ(finest.At(r, c).min, low) << r << ", " << c;
			ASSERT_EQ(finest.At(r, c).max, high) << r << ", " << c;
		}
	// A worked cell: row 7, column 3 covers columns 12 to 15 of the samples, and the ramp climbs
	// by 64 per column, so 64 * 12 = 768 and 64 * 15 = 960. Swapping row and column would give 64
	// * 28 = 1792 as the minimum instead.
	EXPECT_EQ(finest.At(7, 3).min, 768);
	EXPECT_EQ(finest.At(7, 3).max, 960);
	// Goes from the coarsest level down and stops one short of the last, because each step also
	// reads level j + 1. Level j has 2^j cells a side, so level 0 is a single cell over the whole
	// terrain.
	for (uint32_t j = 0; j + 1 < TerrainBoundsPyramid::level_count; ++j) {
		const TerrainBoundsLevel &level = pyramid.GetLevel(j), &finer = pyramid.GetLevel(j + 1);
		ASSERT_EQ(level.side, 1u << j);
		for (uint32_t r = 0; r < level.side; ++r)
			for (uint32_t c = 0; c < level.side; ++c) {
				// The children of cell (r, c) are the 2 x 2 block at (2r, 2c) in the finer level:
				// cell (3, 5) folds (6, 10), (6, 11), (7, 10) and (7, 11).
				const TerrainCell k[4] = {finer.At(2 * r, 2 * c), finer.At(2 * r, 2 * c + 1),
				                          finer.At(2 * r + 1, 2 * c), finer.At(2 * r + 1, 2 * c + 1)};
				ASSERT_EQ(level.At(r, c).min, std::min({k[0].min, k[1].min, k[2].min, k[3].min})) << j;
				ASSERT_EQ(level.At(r, c).max, std::max({k[0].max, k[1].max, k[2].max, k[3].max})) << j;
			}
	}
	EXPECT_EQ(pyramid.GetLevel(0).At(0, 0).min, 0);
	// The last column holds 64 * 1023 = 65472, so the top of the ramp stays a little under 65535.
	EXPECT_EQ(pyramid.GetLevel(0).At(0, 0).max, 64 * 1023);

	// The size moves the box, the world matrix of the node places it.
	terrain->SetSize(Vector3(100, 10, 50));
	EXPECT_EQ(terrain->GetTerrainRenderable()->local_box, MinMax(Vector3(-50, 0, -25), Vector3(50, 10, 25)));
	shared_ptr<Node> node(new Node);
	node->AddComponent(new Transform(Vector3(1000, 0, 0)));
	node->AddComponent(terrain.get());
	// local_box stays around the origin, while GetMinMax answers in world space: the node's shift
	// of 1000 turns -50 to 50 into 950 to 1050 along X.
	EXPECT_EQ(terrain->GetRenderable()->GetMinMax(), MinMax(Vector3(950, 0, -25), Vector3(1050, 10, 25)));
}

// Either path alone rebuilds nothing, in either order; the second one rebuilds; the same path set
// again reads the file again; a file that fails leaves what was built.
TEST_F(TerrainTest, TheRebuildWaitsForBothPathsAndRereadsTheFile) {
	for (bool heightmap_first : {true, false}) {
		SCOPED_TRACE(heightmap_first ? "heightmap first" : "shader first");
		shared_ptr<Terrain> terrain(new Terrain);
		if (heightmap_first)
			terrain->SetHeightmap("ramp.raw");
		else
			terrain->SetSurfaceShader("terrain.isl");
		// Setting the size with only one path present must not build either. The value is still
		// kept, and the build that follows the second path uses it: 8 gives a box from -4 to 4 in
		// X and Z.
		terrain->SetSize(Vector3(8, 8, 8));
		EXPECT_FALSE(PyramidOf(*terrain).IsBuilt());
		EXPECT_EQ(terrain->GetTerrainRenderable()->local_box, MinMax());
		if (heightmap_first)
			terrain->SetSurfaceShader("terrain.isl");
		else
			terrain->SetHeightmap("ramp.raw");
		EXPECT_TRUE(PyramidOf(*terrain).IsBuilt());
		EXPECT_EQ(terrain->GetTerrainRenderable()->local_box, MinMax(Vector3(-4, 0, -4), Vector3(4, 8, 4)));
	}

	shared_ptr<Terrain> terrain = RampTerrain();
	// Same path, new contents. A setter that returned early on an equal path would leave the
	// ramp's maximum of 65472 in the coarsest cell instead of 5.
	Write("ramp.raw", RawSamples<uint16_t>(1024, 1024, [](uint32_t, uint32_t) { return 5; }));
	terrain->SetHeightmap("ramp.raw");
	EXPECT_EQ(PyramidOf(*terrain).GetLevel(0).At(0, 0).max, 5) << "read again";

	// Empties the log first, so the warning compared below can only come from the change of bit
	// depth.
	log.Take();
	// The file holds 1024 * 1024 * 2 = 2097152 bytes, but at 8 bits a sample the settings ask for
	// 1048576. The sizes must match exactly, so the rebuild is refused.
	terrain->SetHeightmapBpp(8);
	EXPECT_EQ(log.Take("warn|"),
	          std::vector<std::string>{
	              "warn|Invalid terrain heightmap size: width(1024) * height(1024) * bpp(8) / 8 != size(2097152)"});
	terrain->SetHeightmap("missing.raw");
	terrain->SetHeightmapResolution(iVector2(-1, 70000));
	EXPECT_EQ(PyramidOf(*terrain).GetLevel(0).At(0, 0).max, 5) << "the last good build stays";
	// Unlike the tuning values, the resolution is stored as given, even when no picture could have
	// that size.
	EXPECT_EQ(terrain->GetHeightmapResolution(), iVector2(-1, 70000));
}

// Inside a scene the setters wait for the commit; the getters answer the stored value meanwhile.
TEST_F(TerrainTest, SettersInASceneApplyAtTheCommit) {
	shared_ptr<Scene> scene(new Scene);
	scene->SetupCoreSystemsAndComponents(nullptr);
	shared_ptr<Node> node(new Node);
	node->AddComponent(new Transform);
	shared_ptr<Terrain> terrain(new Terrain);
	node->AddComponent(terrain.get());
	scene->AddNode(node.get());
	terrain->SetHeightmap("ramp.raw");
	terrain->SetSurfaceShader("terrain.isl");
	terrain->SetMaxRecursion(40);
	// Nothing has been applied yet, not even the clamp: the getter answers the default 24 until
	// the commit, and only then does the 40 given show up as 32.
	EXPECT_STREQ(terrain->GetHeightmap().text(), "");
	EXPECT_EQ(terrain->GetMaxRecursion(), 24);
	EXPECT_FALSE(PyramidOf(*terrain).IsBuilt());
	CommitNow(*scene);
	EXPECT_STREQ(terrain->GetHeightmap().text(), "ramp.raw");
	EXPECT_EQ(terrain->GetMaxRecursion(), 32);
	EXPECT_TRUE(PyramidOf(*terrain).IsBuilt());
	EXPECT_EQ(terrain->GetTerrainRenderable()->local_box, kDefaultBox);

	terrain->SetSize(Vector3(2, 2, 2));
	EXPECT_EQ(terrain->GetTerrainRenderable()->local_box, kDefaultBox);
	CommitNow(*scene);
	EXPECT_EQ(terrain->GetTerrainRenderable()->local_box, MinMax(Vector3(-1, 0, -1), Vector3(1, 2, 1)));

	// The queued call keeps the terrain alive after its node dropped it.
	terrain->SetWireframe(true);
	// The node still needs a pointer to name the component it removes. After that and the reset,
	// neither the node nor the test holds the terrain, and the commit has to run the queued setter
	// on it without a node.
	Terrain *raw = terrain.get();
	node->RemoveComponent(raw);
	terrain.reset();
	CommitNow(*scene);
	scene->Dispose();
	(void)raw;
}

// A heightmap smaller than the finest grid: every cell takes its nearest sample, none stays
// inverted.
TEST_F(TerrainTest, SmallHeightmapsGiveEveryCellItsNearestSample) {
	// Sizes on both sides of the grid's 256 cells: far below it, one short of it, just above it,
	// and a single row. Width and height differ in most rows, so mixing them up shows.
	const struct { uint32_t width, height; } sizes[] = {{3, 2}, {1, 1}, {255, 300}, {257, 1}};
	for (const auto &size : sizes) {
		SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
		auto sample = [](uint32_t x, uint32_t z) { return (x * 31 + z * 17) % 256; };
		Write("small.raw", RawSamples<uint8_t>(size.width, size.height, sample));
		shared_ptr<Terrain> terrain(new Terrain);
		// The layout is set before the path, so the one build, started by SetHeightmap at the end,
		// already reads the file with the right width, height and depth.
		terrain->SetHeightmapResolution(iVector2(int(size.width), int(size.height)));
		terrain->SetHeightmapBpp(8);
		terrain->SetSurfaceShader("terrain.isl");
		terrain->SetHeightmap("small.raw");
		const TerrainBoundsLevel &finest = PyramidOf(*terrain).GetFinestLevel();
		ASSERT_EQ(finest.side, 256u);
		for (uint32_t r = 0; r < 256; ++r)
			for (uint32_t c = 0; c < 256; ++c) {
				const TerrainCell cell = finest.At(r, c);
				// A cell that no sample reached would still have its minimum above its maximum.
				ASSERT_LE(cell.min, cell.max) << r << ", " << c;
				// The integer division picks the sample under the cell's start: at width 3, column
				// 100 gives 300 / 256 = 1. The factor 257 stretches 8 bits to 16, taking 255 to
				// exactly 65535.
				const uint16_t nearest = uint16_t(sample(c * size.width / 256, r * size.height / 256) * 257);
				// Bounds rather than equality, because a cell may take in more than one sample
				// when the map has more than 256 along an axis.
				ASSERT_LE(cell.min, nearest) << r << ", " << c;
				ASSERT_GE(cell.max, nearest) << r << ", " << c;
			}
	}
}

// Codec pictures in colour are read by their red channel; floats outside 0 to 1 are held at the
// ends of the scale.
TEST_F(TerrainTest, ThePyramidReadsTheRedChannelAndHoldsFloatsToTheScale) {
	// Four pixels with reds 200, 10, 30 and 40. Green and blue hold values beyond that range, such
	// as 0 and 255, so reading a wrong channel or a grey mix would change the bounds.
	const Bytes rgb = {200, 1, 2, 10, 250, 250, 30, 0, 0, 40, 255, 255};
	ASSERT_TRUE(codecs.Save(Picture(2, 2, Picture::RGB8, rgb.data()), "colour.png", "STB", "format: png"));
	shared_ptr<Terrain> terrain(new Terrain);
	terrain->SetSurfaceShader("terrain.isl");
	terrain->SetHeightmap("colour.png");
	const TerrainBoundsPyramid &pyramid = PyramidOf(*terrain);
	ASSERT_TRUE(pyramid.IsBuilt());
	EXPECT_EQ(pyramid.GetFinestLevel().At(0, 0).min, 200 * 257);
	// Column 255 of 256 falls on the right pixel of the top row, since 255 * 2 / 256 = 1, and row
	// 255 falls on the bottom row in the same way. The picture's own 2 x 2 size counts here, not
	// the terrain's resolution setting.
	EXPECT_EQ(pyramid.GetFinestLevel().At(0, 255).max, 10 * 257);
	EXPECT_EQ(pyramid.GetFinestLevel().At(255, 0).max, 30 * 257);
	EXPECT_EQ(pyramid.GetLevel(0).At(0, 0).min, 10 * 257);
	EXPECT_EQ(pyramid.GetLevel(0).At(0, 0).max, 200 * 257);

	const float nan = std::numeric_limits<float>::quiet_NaN();
	const std::vector<float> floats = {-1.f, 0.5f, 2.f, nan};
	Write("floats.raw", RawSamples<float>(4, 1, [&](uint32_t x, uint32_t) { return floats[x]; }));
	terrain->SetHeightmapResolution(iVector2(4, 1));
	terrain->SetHeightmapBpp(32);
	terrain->SetHeightmap("floats.raw");
	// The four floats spread over 256 columns, 64 cells each, so columns 0, 64, 128 and 192 start
	// one sample each. -1 is held at 0, 0.5 gives 32767.5 cut down to 32767, 2 is held at 65535,
	// and NaN becomes 0.
	const TerrainBoundsLevel &finest = pyramid.GetFinestLevel();
	EXPECT_EQ(finest.At(0, 0).min, 0);
	EXPECT_EQ(finest.At(0, 64).min, 32767);
	EXPECT_EQ(finest.At(0, 128).min, 65535);
	EXPECT_EQ(finest.At(0, 192).max, 0);
}

// A picture the pyramid cannot read is refused with a warning and leaves the terrain as it was.
TEST_F(TerrainTest, APictureOfAnotherLayoutLeavesTheTerrainAlone) {
	shared_ptr<Terrain> terrain = RampTerrain();
	const Bytes rgba = {1, 2, 3, 4};
	shared_ptr<Picture> bgra(new Picture(1, 1, Picture::BGRA8, rgba.data()));
	TerrainBoundsPyramid pyramid;
	EXPECT_FALSE(pyramid.Build(*bgra));
	// A refused picture must not leave a half-filled pyramid that claims to be built.
	EXPECT_FALSE(pyramid.IsBuilt());
	EXPECT_FALSE(pyramid.Build(Picture()));
	EXPECT_TRUE(PyramidOf(*terrain).IsBuilt());
}

// Names of plain values and of nested scopes together, since a field may be written as either.
// Sorting makes the comparison independent of the order of writing.
std::vector<std::string> Keys(const test::MemoryScope &scope) {
	std::vector<std::string> keys = test::ValueNames(scope);
	for (const std::string &name : test::ScopeNames(scope))
		keys.push_back(name);
	std::sort(keys.begin(), keys.end());
	return keys;
}

// Eight properties in order, the paths hinted as files; the paths, the resolution and the size
// are always written, the tuning values only when they differ from their defaults; a terrain read
// back goes through the setters, and so rebuilds.
TEST_F(TerrainTest, TheReflectedTypeWritesAndReadsThroughTheSetters) {
	const Type *type = GetTypeRegistry().FindType("vx::core::Terrain");
	ASSERT_NE(type, nullptr);
	EXPECT_STREQ(type->GetBaseType(0)->GetName(), "vx::core::Component");
	const struct {
		const char *key, *value_type, *hint;
		bool has_default;
	} rows[] = {
	    {"Heightmap", "vx::string", "file", false},      {"HeightmapResolution", "vx::iVector2", nullptr, false},
	    {"HeightmapBpp", "unsigned int", nullptr, true}, {"SurfaceShader", "vx::string", "file", false},
	    {"Size", "vx::Vector3", nullptr, false},         {"SubdivisionThreshold", "int", nullptr, true},
	    {"MaxRecursion", "int", nullptr, true},          {"MinPrecision", "float", nullptr, true},
	};
	// An exact count, so a new reflected field fails here until it gets a row. Wireframe has no
	// row, which is why it is lost in the round trip below.
	ASSERT_EQ(type->GetFieldCount(), std::size(rows));
	for (uint32_t i = 0; i < std::size(rows); ++i) {
		SCOPED_TRACE(rows[i].key);
		const TypeField *field = type->GetField(i);
		EXPECT_STREQ(type->GetFieldName(i), rows[i].key);
		EXPECT_STREQ(field->GetType()->GetName(), rows[i].value_type);
		EXPECT_EQ(field->HasDefault(), rows[i].has_default);
		if (rows[i].hint)
			EXPECT_STREQ(field->GetHint(), rows[i].hint);
		else
			EXPECT_EQ(field->GetHint(), nullptr);
	}

	shared_ptr<Terrain> plain(new Terrain);
	test::MemoryDocumentWriter plain_text;
	ASSERT_TRUE(Serialize(plain_text, plain.get(), type, nullptr, nullptr));
	// The bit depth is missing as well: it has a default, and a new terrain still holds it.
	EXPECT_EQ(Keys(plain_text.root),
	          (std::vector<std::string>{"Heightmap", "HeightmapResolution", "Size", "SurfaceShader"}));

	shared_ptr<Terrain> terrain = RampTerrain();
	terrain->SetSize(Vector3(64, 4, 32));
	terrain->SetMaxRecursion(5);
	terrain->SetPatchSubdivisionThreshold(3);
	terrain->SetMinPrecision(0.25f);
	terrain->SetWireframe(true);
	for (test::DocumentForm form : test::kAllForms) {
		SCOPED_TRACE(test::FormName(form));
		test::DocumentRoundTrip document(form);
		ASSERT_TRUE(Serialize(document.Writer(), terrain.get(), type, nullptr, nullptr));
		IDocumentReader *reader = document.Reload();
		ASSERT_NE(reader, nullptr);
		shared_ptr<Terrain> read(new Terrain);
		ASSERT_TRUE(Deserialize(*reader, read.get(), type, nullptr, nullptr));
		EXPECT_STREQ(read->GetHeightmap().text(), "ramp.raw");
		EXPECT_STREQ(read->GetSurfaceShader().text(), "terrain.isl");
		EXPECT_EQ(read->GetSize(), Vector3(64, 4, 32));
		EXPECT_EQ(read->GetMaxRecursion(), 5);
		EXPECT_EQ(read->GetPatchSubdivisionThreshold(), 3);
		EXPECT_EQ(read->GetMinPrecision(), 0.25f);
		EXPECT_FALSE(read->GetWireframe()) << "not kept";
		// The pyramid is the proof that reading used the setters: storing the fields directly
		// would give the same getter answers but build nothing.
		EXPECT_TRUE(PyramidOf(*read).IsBuilt());
		EXPECT_EQ(read->GetTerrainRenderable()->local_box, MinMax(Vector3(-32, 0, -16), Vector3(32, 4, 16)));
	}
}

// A renderable that outlives its terrain answers a zero box and is never visible.
TEST_F(TerrainTest, ARenderableLeftByItsTerrainIsEmpty) {
	shared_ptr<Terrain> terrain = RampTerrain();
	// A second owner of the renderable, so it survives the reset of the terrain. The terrain must
	// clear the renderable's pointer back to it, or the calls below would reach a deleted object.
	shared_ptr<TerrainRenderable> kept(terrain->GetTerrainRenderable());
	terrain.reset();
	EXPECT_EQ(kept->GetTerrain(), nullptr);
	// The box of the last build no longer counts: without a terrain the answer is the default box,
	// not the one the ramp left behind.
	EXPECT_EQ(kept->GetMinMax(), MinMax());
	EXPECT_FALSE(kept->IsVisible(FrustumPlanes()));
}

} // namespace
} // namespace vx::core
