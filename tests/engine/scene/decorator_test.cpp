// Decorators: the packed instance form, the tree over the instances (split rule, axis, partition,
// leaves sorted and shuffled, children before parents, the statistics line), the range plane,
// decimation, the emit budget, bad input, and the component's deferred setters and additions.
#include "engine/scene/decorators/decorator.h"

#include "engine/render_system/render_system.h"
#include "engine/scene/nodes/component_factory.h"
#include "engine/scene/nodes/core_components.h"
#include "engine/scene/decorators/decorator_renderable.h"
#include "engine/scene/rendering/frame_renderer.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/rendering/octree_renderable.h"
#include "engine/scene/rendering/renderable_system.h"
#include "engine/scene/rendering/simple_culling_system.h"
#include "engine/scene/scene.h"
#include "engine/scene/transforms/transform.h"
#include "engine/scene/transforms/transform_system.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/scene/culling_doubles.h"
#include "tests/engine/scene/decorator_doubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace vx::core {
namespace {

using test::BoxVolume;
using test::GatheredCount;
using test::RecordedGeometry;
using Renderable = DecoratorRenderable;

const FrustumPlanes kEverywhere = BoxVolume(Vector3(-1e6f, -1e6f, -1e6f), Vector3(1e6f, 1e6f, 1e6f));

Matrix4 At(float x, float y, float z) { return Matrix4::TranslationMatrix(Vector3(x, y, z)); }

// A renderable of the unit cube with the instances at the positions, tree built.
shared_ptr<Renderable> Built(const std::vector<Vector3> &positions, float half = 0.5f) {
	shared_ptr<Renderable> renderable(new Renderable);
	renderable->SetGeometry(RecordedGeometry(half));
	std::vector<Matrix4> matrices;
	for (const Vector3 &p : positions)
		matrices.push_back(At(p.x, p.y, p.z));
	renderable->AddInstances(matrices.data(), uint32_t(matrices.size()));
	renderable->RebuildIfDirty();
	return renderable;
}

std::vector<Vector3> Line(uint32_t count, float step, const Vector3 &start = Vector3::Zero) {
	std::vector<Vector3> positions;
	for (uint32_t i = 0; i < count; ++i)
		positions.push_back(start + Vector3(step * float(i), 0, 0));
	return positions;
}

std::vector<const Renderable::Node *> Leaves(const Renderable &renderable) {
	std::vector<const Renderable::Node *> leaves;
	for (const Renderable::Node &node : renderable.GetNodes())
		if (node.leaf)
			leaves.push_back(&node);
	std::sort(leaves.begin(), leaves.end(),
	          [](const Renderable::Node *a, const Renderable::Node *b) { return a->left_or_first < b->left_or_first; });
	return leaves;
}

Vector3 Position(const PackedTransform &t) { return Vector3(t.position[0], t.position[1], t.position[2]); }

// The tree's shape holds whatever the instances: children before parents with the root last,
// inner boxes the union of their children's, leaf boxes the union of their placed geometry boxes,
// leaf ranges covering the index list once, each sorted, and every instance still there.
void ExpectWellFormed(const Renderable &renderable, const std::vector<Vector3> &positions) {
	const std::vector<Renderable::Node> &nodes = renderable.GetNodes();
	ASSERT_FALSE(nodes.empty());
	EXPECT_EQ(renderable.GetRoot(), nodes.size() - 1);
	const MinMax shape = renderable.GetGeometry()->GetMinMax();
	for (uint32_t i = 0; i < nodes.size(); ++i) {
		const Renderable::Node &node = nodes[i];
		if (node.leaf) {
			MinMax box =
			    shape.Transformed(renderable.GetInstances()[renderable.GetIndexList()[node.left_or_first]].Unpack());
			for (uint32_t p = node.left_or_first; p < node.right_or_end; ++p)
				box.Grow(shape.Transformed(renderable.GetInstances()[renderable.GetIndexList()[p]].Unpack()));
			EXPECT_EQ(node.box, box) << "leaf " << i;
			EXPECT_TRUE(std::is_sorted(renderable.GetIndexList().begin() + node.left_or_first,
			                           renderable.GetIndexList().begin() + node.right_or_end));
			continue;
		}
		ASSERT_LT(node.left_or_first, i);
		ASSERT_LT(node.right_or_end, i);
		MinMax box = nodes[node.left_or_first].box;
		box.Grow(nodes[node.right_or_end].box);
		EXPECT_EQ(node.box, box) << "inner " << i;
	}
	uint32_t next = 0;
	for (const Renderable::Node *leaf : Leaves(renderable)) {
		EXPECT_EQ(leaf->left_or_first, next);
		next = leaf->right_or_end;
	}
	EXPECT_EQ(next, positions.size());
	EXPECT_EQ(renderable.GetLeafCount(), Leaves(renderable).size());
	std::multiset<std::tuple<float, float, float>> want, got;
	for (const Vector3 &p : positions)
		want.insert({p.x, p.y, p.z});
	for (const PackedTransform &t : renderable.GetInstances())
		got.insert({t.position[0], t.position[1], t.position[2]});
	EXPECT_EQ(got, want);
}

TEST(PackedTransform, KeepsTheRotationInStepsOf1Over127AndThePositionExactly) {
	struct Row {
		float element;
		int8_t stored;
	};
	const Row rows[] = {{1, 127},
	                    {-1, -127},
	                    {2, 127},
	                    {-3, -127},
	                    {0.5f, 63},
	                    {-0.5f, -63},
	                    {0, 0},
	                    {0.004f, 0},
	                    {std::numeric_limits<float>::quiet_NaN(), 0},
	                    {std::numeric_limits<float>::infinity(), 127}};
	for (const Row &row : rows)
		for (int k = 0; k < 9; ++k) {
			Matrix4 m = At(0, 0, 0);
			m.e[PackedTransform::RotationElement(k)] = row.element;
			const PackedTransform packed = PackedTransform::Pack(m);
			EXPECT_EQ(packed.rotation[k], row.stored) << "element " << row.element << " byte " << k;
			EXPECT_EQ(packed.Unpack().e[PackedTransform::RotationElement(k)], float(row.stored) * (1.f / 127));
		}
	// Column by column: bytes 0 to 2 are the X axis's image (e0, e4, e8).
	const int elements[9] = {0, 4, 8, 1, 5, 9, 2, 6, 10};
	for (int k = 0; k < 9; ++k)
		EXPECT_EQ(PackedTransform::RotationElement(k), elements[k]);
	// Nine bytes, aligned up to the three floats: the 24 bytes the statistics line counts.
	EXPECT_EQ(sizeof(PackedTransform), 24u);

	// Scale 2 is lost, the position kept.
	const Matrix4 scaled = Matrix4::TransformationMatrix(Vector3(1e7f, -3.25f, 0.1f), Vector3::Zero, Vector3(2, 2, 2));
	const Matrix4 back = PackedTransform::Pack(scaled).Unpack();
	EXPECT_EQ(back.GetTranslation(), Vector3(1e7f, -3.25f, 0.1f));
	EXPECT_EQ(back.GetX(), Vector3(1, 0, 0));
	EXPECT_EQ(back.GetY(), Vector3(0, 1, 0));
	EXPECT_EQ(back.GetZ(), Vector3(0, 0, 1));
}

TEST(DecoratorPartition, FrontInOrderBackReversed) {
	std::vector<PackedTransform> instances;
	for (float x : {5.f, 1.f, 6.f, 2.f, 7.f, 4.f})
		instances.push_back(PackedTransform::Pack(At(x, 0, -x)));
	uint32_t indices[6] = {0, 1, 2, 3, 4, 5}, scratch[6];
	// On X, m = 4: 1 and 3 lie below; 0, 2, 4 and 5 (at 4, not below) go to the back from the end.
	EXPECT_EQ(Renderable::Partition(instances.data(), indices, scratch, 6, 0, 4), 2u);
	EXPECT_EQ(std::vector<uint32_t>(indices, indices + 6), (std::vector<uint32_t>{1, 3, 5, 4, 2, 0}));
	// On Z the same walk over the new order.
	EXPECT_EQ(Renderable::Partition(instances.data(), indices, scratch, 6, 2, -4.5f), 3u);
	EXPECT_EQ(std::vector<uint32_t>(indices, indices + 6), (std::vector<uint32_t>{4, 2, 0, 5, 3, 1}));
}

// The split rule with its strict comparisons, against the unit cube (size 1 on every axis).
TEST(DecoratorTree, SplitRule) {
	struct Row {
		const char *name;
		std::vector<Vector3> positions;
		uint32_t leaves;
	};
	std::vector<Vector3> close64 = Line(64, 0.01f), close63 = Line(63, 0.01f);
	const Row rows[] = {
	    {"three within one geometry-sized area", {{0, 0, 0}, {0.5f, 0.2f, 0}, {0.9f, 0.9f, 0.9f}}, 1},
	    {"one", {{3, 4, 5}}, 1},
	    {"two exactly n*g apart stay", {{0, 0, 0}, {2, 0, 0}}, 1},
	    {"two further apart split", {{0, 0, 0}, {2.01f, 0, 0}}, 2},
	    {"two apart in Y", {{0, 0, 0}, {0, 2.5f, 0}}, 2},
	    {"63 close stay", close63, 1},
	    {"64 however close split", close64, 2},
	    {"100 coincident make one leaf", std::vector<Vector3>(100, Vector3(1, 2, 3)), 1},
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		shared_ptr<Renderable> renderable = Built(row.positions);
		EXPECT_EQ(renderable->GetLeafCount(), row.leaves);
		ExpectWellFormed(*renderable, row.positions);
		EXPECT_EQ(GatheredCount(*renderable, kEverywhere, Matrix4::Identity), row.positions.size());
	}
}

// Equal extents go to Z: X and Y tie at 3, Z is 1, and the split is at z = 0.5.
TEST(DecoratorTree, TiedExtentsSplitOnZ) {
	shared_ptr<Renderable> renderable = Built({{0, 0, 0}, {3, 3, 1}}, 0.1f);
	ASSERT_EQ(renderable->GetLeafCount(), 2u);
	const std::vector<const Renderable::Node *> leaves = Leaves(*renderable);
	const PackedTransform &front = renderable->GetInstances()[renderable->GetIndexList()[leaves[0]->left_or_first]];
	EXPECT_EQ(Position(front), Vector3(0, 0, 0)) << "the part below the split comes first";
	// X ahead of both: split on X.
	renderable = Built({{0, 0, 0}, {3, 2.9f, 2.9f}}, 0.1f);
	EXPECT_EQ(renderable->GetLeafCount(), 2u);
}

// A range whose positions all fall on one side of every split cannot be split: it becomes one leaf
// whatever its size, and the rest of the tree is built around it.
TEST(DecoratorTree, UnsplittableRangesBecomeLeaves) {
	std::vector<Vector3> positions(64, Vector3(5, 5, 5));
	positions.push_back(Vector3(100, 5, 5));
	shared_ptr<Renderable> renderable = Built(positions);
	ExpectWellFormed(*renderable, positions);
	std::vector<uint32_t> sizes;
	for (const Renderable::Node *leaf : Leaves(*renderable))
		sizes.push_back(leaf->right_or_end - leaf->left_or_first);
	EXPECT_EQ(sizes, (std::vector<uint32_t>{64, 1}));

	// Two far fields: the split between them narrows until it separates them, without making
	// a leaf of a whole field.
	positions = Line(200, 1.5f);
	for (const Vector3 &p : Line(200, 1.5f, Vector3(10000, 0, 0)))
		positions.push_back(p);
	renderable = Built(positions);
	ExpectWellFormed(*renderable, positions);
	for (const Renderable::Node *leaf : Leaves(*renderable))
		EXPECT_LT(leaf->right_or_end - leaf->left_or_first, 64u);
}

// Not-a-number and infinite positions, a zero-size geometry and a million coincident instances
// build and draw without a hang.
TEST(DecoratorTree, BadInputBuilds) {
	const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
	const std::vector<std::vector<Vector3>> inputs = {
	    {{inf, 0, 0}, {-inf, 0, 0}, {0, 0, 0}},
	    std::vector<Vector3>(70, Vector3(inf, inf, inf)),
	    std::vector<Vector3>(70, Vector3(nan, 0, 0)),
	    {{nan, nan, nan}, {1, 2, 3}, {inf, nan, -inf}, {0, 0, 0}},
	};
	for (const std::vector<Vector3> &positions : inputs) {
		shared_ptr<Renderable> renderable = Built(positions);
		EXPECT_FALSE(renderable->GetNodes().empty());
		GatheredCount(*renderable, kEverywhere, Matrix4::Identity);
		renderable->IsVisible(kEverywhere);
	}
	Matrix4 broken = At(0, 0, 5);
	broken.e[0] = nan;
	broken.e[5] = inf;
	shared_ptr<Renderable> renderable(new Renderable);
	renderable->SetGeometry(RecordedGeometry());
	renderable->AddInstances(&broken, 1);
	EXPECT_EQ(GatheredCount(*renderable, kEverywhere, Matrix4::Identity), 1u);

	// Positions a power of two apart over the whole float range: one instance split off per level,
	// a few hundred levels deep.
	std::vector<Vector3> powers;
	for (int k = -149; k <= 127; ++k)
		powers.push_back(Vector3(std::ldexp(1.f, k), 0, 0));
	renderable = Built(powers, 0);
	ExpectWellFormed(*renderable, powers);
	EXPECT_EQ(renderable->GetLeafCount(), powers.size());

	// Zero size: every range of two or more with any extent splits, down to single instances.
	renderable = Built(Line(40, 0.001f), 0);
	EXPECT_EQ(renderable->GetLeafCount(), 40u);

	renderable = Built(std::vector<Vector3>(1000000, Vector3(1, 1, 1)));
	EXPECT_EQ(renderable->GetLeafCount(), 1u);
	const Matrix4 far_view = At(0, 0, -624);
	const uint32_t share =
	    Renderable::DecimatedCount(1000000, (Vector3(1, 1, 1) - far_view.GetTranslation()).Len(), 1000, 250);
	EXPECT_GT(share, 3000u);
	EXPECT_EQ(GatheredCount(*renderable, kEverywhere, far_view), share) << "one leaf drawn in part";
}

// The leaf's instances keep their set but come out shuffled over the whole range: the last
// position moves too.
TEST(DecoratorTree, LeavesAreShuffledOverTheWholeRange) {
	const std::vector<Vector3> positions = Line(8, 0.1f);
	std::set<float> seen_last, seen_first;
	for (int run = 0; run < 40; ++run) {
		shared_ptr<Renderable> renderable = Built(positions);
		ASSERT_EQ(renderable->GetLeafCount(), 1u);
		const std::vector<uint32_t> &order = renderable->GetIndexList();
		EXPECT_EQ(order, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
		seen_first.insert(renderable->GetInstances()[order.front()].position[0]);
		seen_last.insert(renderable->GetInstances()[order.back()].position[0]);
	}
	EXPECT_GT(seen_first.size(), 1u);
	EXPECT_GT(seen_last.size(), 1u);
}

TEST(DecoratorTree, StatisticsLine) {
	test::RecordedLog log;
	Built({{0, 0, 0}, {0.1f, 0, 0}, {0.2f, 0, 0}});
	EXPECT_EQ(log.Take("debug|Decorator"),
	          std::vector<std::string>{"debug|Decorator statistics: 3 instances, 1 nodes, 120 bytes"});
	// 36 per node, 24 per instance, 4 per index.
	Built(Line(64, 0.01f));
	const std::vector<std::string> lines = log.Take("debug|Decorator");
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_EQ(lines[0], "debug|Decorator statistics: 64 instances, 3 nodes, 1900 bytes");
}

// Without instances or geometry there is no tree: nothing is seen or drawn, the box is zero, and a
// later change rebuilds.
TEST(DecoratorTree, NoTreeWithoutInstancesOrGeometry) {
	shared_ptr<Renderable> renderable(new Renderable);
	EXPECT_FALSE(renderable->IsVisible(kEverywhere));
	EXPECT_EQ(renderable->GetMinMax(), MinMax());
	const Matrix4 one = At(0, 0, 5);
	renderable->AddInstances(&one, 1);
	EXPECT_FALSE(renderable->IsVisible(kEverywhere)) << "no geometry";
	EXPECT_EQ(GatheredCount(*renderable, kEverywhere, Matrix4::Identity), 0u);
	EXPECT_TRUE(renderable->GetNodes().empty());
	renderable->SetGeometry(RecordedGeometry());
	EXPECT_TRUE(renderable->IsDirty());
	EXPECT_EQ(renderable->GetMinMax(), MinMax(Vector3(-0.5f, -0.5f, 4.5f), Vector3(0.5f, 0.5f, 5.5f)));
	EXPECT_TRUE(renderable->IsVisible(kEverywhere));
	EXPECT_FALSE(renderable->IsVisible(BoxVolume(Vector3(10, 10, 10), Vector3(20, 20, 20))));
	renderable->SetGeometry(nullptr);
	EXPECT_FALSE(renderable->IsVisible(kEverywhere));
}

// A geometry still loading measures as the zero box: the tree splits down to single positions and
// draws nothing. Once the geometry is ready the same tree draws every instance; it is not rebuilt.
TEST(DecoratorTree, AGeometryStillLoading) {
	render::sGeometry loading(new render::Geometry("loading"));
	loading->bounds = MinMax(Vector3(-50, -50, -50), Vector3(50, 50, 50));
	shared_ptr<Renderable> renderable(new Renderable);
	renderable->SetGeometry(loading);
	const std::vector<Matrix4> matrices = {At(0, 0, 5), At(0.5f, 0, 5), At(1, 0, 5)};
	renderable->AddInstances(matrices.data(), uint32_t(matrices.size()));
	EXPECT_TRUE(renderable->IsVisible(kEverywhere));
	EXPECT_EQ(renderable->GetLeafCount(), 3u) << "a zero box splits any extent";
	EXPECT_EQ(renderable->GetMinMax(), MinMax(Vector3(0, 0, 5), Vector3(1, 0, 5)));
	EXPECT_EQ(GatheredCount(*renderable, kEverywhere, Matrix4::Identity), 0u);

	const render::sGeometry ready = RecordedGeometry();
	loading->materials = ready->materials;
	loading->display_lists = ready->display_lists;
	loading->SetReady();
	EXPECT_FALSE(renderable->IsDirty());
	EXPECT_EQ(GatheredCount(*renderable, kEverywhere, Matrix4::Identity), 3u);
	EXPECT_EQ(renderable->GetLeafCount(), 3u);
}

// The range plane stands at the range along the main view's direction; the viewer's side is
// inside. Shadow passes keep the frustum's far plane. Settings need no rebuild.
TEST(DecoratorGather, RangePlane) {
	shared_ptr<Renderable> renderable = Built({{0, 0, 9}, {0, 0, 11}, {0, 0, 1}, {0, 0, -30}});
	renderable->SetRange(10);
	renderable->SetDecimate(false);
	struct Row {
		const char *name;
		Matrix4 view;
		render::IRenderable::Context context;
		uint32_t drawn;
	};
	const Row rows[] = {
	    {"camera at the origin looking along +z", Matrix4::Identity, render::IRenderable::ContextDefault, 3},
	    {"the same in a shadow pass", Matrix4::Identity, render::IRenderable::ContextShadow, 4},
	    {"camera turned to look along -z: the one at -30 is beyond",
	     Matrix4::RotationMatrix(Vector3(0, float(M_PI), 0)), render::IRenderable::ContextDefault, 3},
	    {"camera moved back by 5", At(0, 0, -5), render::IRenderable::ContextDefault, 2},
	};
	for (const Row &row : rows)
		EXPECT_EQ(GatheredCount(*renderable, kEverywhere, row.view, row.context), row.drawn) << row.name;
	EXPECT_FALSE(renderable->IsDirty());
	renderable->SetRange(100);
	EXPECT_EQ(GatheredCount(*renderable, kEverywhere, Matrix4::Identity), 4u);
	EXPECT_FALSE(renderable->IsDirty());
}

// Culling descends into clipped branches, tests the instances of clipped leaves and draws
// everything below an inner node inside the volume.
TEST(DecoratorGather, CullsBranchesAndInstances) {
	const std::vector<Vector3> positions = Line(200, 1.5f);
	shared_ptr<Renderable> renderable = Built(positions);
	renderable->SetDecimate(false);
	// Instances 0 ... 19 lie within x < 29.
	EXPECT_EQ(GatheredCount(*renderable, BoxVolume(Vector3(-1, -1, -1), Vector3(29, 1, 1)), Matrix4::Identity), 20u);
	EXPECT_EQ(GatheredCount(*renderable, BoxVolume(Vector3(-1, -1, -1), Vector3(1000, 1, 1)), Matrix4::Identity), 200u);
	EXPECT_EQ(GatheredCount(*renderable, BoxVolume(Vector3(-10, 5, -1), Vector3(1000, 6, 1)), Matrix4::Identity), 0u);
}

TEST(DecoratorGather, DecimatedCount) {
	const float nan = std::numeric_limits<float>::quiet_NaN();
	struct Row {
		uint32_t count;
		float distance, range, start;
		uint32_t drawn;
	};
	const Row rows[] = {
	    {63, 625, 1000, 250, 1},      // u = 0.5: 63 / 256 is below one, one is drawn
	    {63, 250, 1000, 250, 63},     // at the start
	    {63, 0, 1000, 250, 63},       // closer
	    {63, 5000, 1000, 250, 1},     // beyond the range
	    {100, 437.5f, 1000, 250, 10}, // u = 0.25: 0.75^8 = 0.1001
	    {63, nan, 1000, 250, 63},     // not a number counts as near
	    {63, 300, 250, 250, 1},       // no band: beyond the start
	    {63, 200, 250, 250, 63},      // and before it
	    {1000000, 250, 1000, 250, 1000000},
	};
	for (const Row &row : rows)
		EXPECT_EQ(Renderable::DecimatedCount(row.count, row.distance, row.range, row.start), row.drawn)
		    << row.count << " at " << row.distance;
}

// With range 1000 and start 250, a leaf of 63 centred 625 away draws one instance; one 250 away
// or closer draws all. Decimation off draws all.
TEST(DecoratorGather, DecimationByLeafDistance) {
	for (const auto &[distance, decimate, drawn] :
	     {std::tuple{625.f, true, 1u}, {250.f, true, 63u}, {100.f, true, 63u}, {625.f, false, 63u}}) {
		shared_ptr<Renderable> renderable = Built(std::vector<Vector3>(63, Vector3(0, 0, distance)));
		renderable->SetDecimate(decimate);
		ASSERT_EQ(renderable->GetLeafCount(), 1u);
		EXPECT_EQ(GatheredCount(*renderable, kEverywhere, Matrix4::Identity), drawn) << distance;
	}
}

// Once more than 100,000 instances have been emitted in one call the following leaves draw nothing;
// the leaf that crosses the budget is drawn whole. Each call has a budget of its own.
TEST(DecoratorGather, EmitBudget) {
	const std::vector<Vector3> positions = Line(110000, 1.5f);
	shared_ptr<Renderable> renderable = Built(positions);
	renderable->SetDecimate(false);
	ASSERT_EQ(renderable->GetEmitBudget(), 100000u);
	uint32_t expected = 0;
	for (const Renderable::Node *leaf : Leaves(*renderable)) {
		if (expected > 100000)
			break;
		expected += leaf->right_or_end - leaf->left_or_first;
	}
	ASSERT_GT(expected, 100000u);
	ASSERT_LT(expected, 100064u);
	EXPECT_EQ(GatheredCount(*renderable, kEverywhere, Matrix4::Identity), expected);
	EXPECT_EQ(GatheredCount(*renderable, kEverywhere, Matrix4::Identity), expected);
}

struct DrawsNothing : IFrameRenderer {
	void RenderFrame(render::RenderSystem &, render::LightSystem *, Node *,
	                 const shared_array_list<render::IRenderable *> &) override {}
};

// A decorator on a node of a scene with the renderable system, outside any frame.
class DecoratorComponent : public ::testing::Test {
protected:
	void SetUp() override {
		scene = new Scene;
		scene->AddSystem(shared_ptr<SceneSystem>(new TransformSystem));
		system = new RenderableSystem(render_system.get(), false);
		system->SetFrameRenderer(nothing.get());
		scene->AddSystem(system.get());
	}
	void TearDown() override { scene->Dispose(); }

	Decorator *AddDecorator(bool is_static) {
		shared_ptr<Node> node(new Node("decorated"));
		node->SetIsStatic(is_static);
		node->AddComponent(new Transform(Vector3(100, 0, 0)));
		auto *decorator = new Decorator;
		node->AddComponent(decorator);
		scene->AddNode(node.get());
		Commit();
		return decorator;
	}
	void Commit() {
		scene->Commit();
		scene->WaitCommit();
	}

	shared_ptr<DrawsNothing> nothing{new DrawsNothing};
	shared_ptr<render::RenderSystem> render_system{new render::RenderSystem};
	shared_ptr<Scene> scene;
	shared_ptr<RenderableSystem> system;
};

TEST_F(DecoratorComponent, DefaultsAndSettersOutsideAScene) {
	shared_ptr<Decorator> decorator(new Decorator);
	EXPECT_STREQ(decorator->GetAspect().text(), "Decorator");
	ASSERT_NE(decorator->GetRenderable(), nullptr);
	EXPECT_EQ(decorator->GetRenderable(), decorator->GetDecoratorRenderable());
	EXPECT_EQ(decorator->GetRange(), 1000.f);
	EXPECT_TRUE(decorator->GetDecimate());
	EXPECT_EQ(decorator->GetDecimationRangeStart(), 250.f);
	EXPECT_EQ(decorator->GetGeometry(), nullptr);
	EXPECT_EQ(decorator->GetState(), Ready);

	decorator->SetRange(10);
	decorator->SetDecimate(false);
	decorator->SetDecimationRangeStart(5);
	render::sGeometry geometry = RecordedGeometry();
	decorator->SetGeometry(geometry);
	EXPECT_EQ(decorator->GetRange(), 10.f);
	EXPECT_FALSE(decorator->GetDecimate());
	EXPECT_EQ(decorator->GetDecimationRangeStart(), 5.f);
	EXPECT_EQ(decorator->GetGeometry(), geometry);
	decorator->AddInstance(At(0, 0, 5));
	EXPECT_EQ(decorator->GetDecoratorRenderable()->GetInstanceCount(), 1u);
	EXPECT_EQ(decorator->GetPendingInstanceCount(), 0u);

	render::sGeometry loading(new render::Geometry("loading"));
	decorator->SetGeometry(loading);
	EXPECT_EQ(decorator->GetState(), NotReady);

	ComponentFactory factory;
	RegisterCoreComponents(factory);
	shared_ptr<Component> made(factory.Make("vx::core::Decorator"));
	ASSERT_NE(made, nullptr);
	EXPECT_STREQ(made->GetAspect().text(), "Decorator");
}

// In a scene, setters and additions wait for the commit; a burst of additions costs one queued
// call (one reference on the decorator), whatever its size. The node's transform does not move
// the instances.
TEST_F(DecoratorComponent, InASceneChangesWaitForTheCommit) {
	Decorator *decorator = AddDecorator(false);
	EXPECT_EQ(system->GetSimpleCullingSystem()->GetCount(), 1u);
	const int references = decorator->get_refcount();
	render::sGeometry geometry = RecordedGeometry();
	decorator->SetGeometry(geometry);
	decorator->SetRange(20);
	EXPECT_EQ(decorator->GetGeometry(), nullptr);
	EXPECT_EQ(decorator->GetRange(), 1000.f);
	EXPECT_EQ(decorator->get_refcount(), references + 2);
	for (int i = 0; i < 1000; ++i)
		decorator->AddInstance(At(float(i), 0, 0));
	EXPECT_EQ(decorator->get_refcount(), references + 3) << "one queued call for the burst";
	EXPECT_EQ(decorator->GetPendingInstanceCount(), 1000u);
	EXPECT_EQ(decorator->GetDecoratorRenderable()->GetInstanceCount(), 0u);
	Commit();
	EXPECT_EQ(decorator->get_refcount(), references);
	EXPECT_EQ(decorator->GetGeometry(), geometry);
	EXPECT_EQ(decorator->GetRange(), 20.f);
	EXPECT_EQ(decorator->GetPendingInstanceCount(), 0u);
	DecoratorRenderable *renderable = decorator->GetDecoratorRenderable();
	ASSERT_EQ(renderable->GetInstanceCount(), 1000u);
	// In the order added, until the first rebuild.
	for (uint32_t i = 0; i < 1000; ++i)
		ASSERT_EQ(renderable->GetInstances()[i].position[0], float(i));
	EXPECT_EQ(renderable->GetMinMax(), MinMax(Vector3(-0.5f, -0.5f, -0.5f), Vector3(999.5f, 0.5f, 0.5f)));

	// The next burst queues again.
	decorator->AddInstance(At(-5, 0, 0));
	EXPECT_EQ(decorator->get_refcount(), references + 1);
	Commit();
	EXPECT_EQ(renderable->GetInstanceCount(), 1001u);
}

// A static decorator is measured again by the static tree once its instances or its geometry
// changed, so that the tree never culls it by an old box.
TEST_F(DecoratorComponent, AStaticDecoratorIsMeasuredAgain) {
	Decorator *decorator = AddDecorator(true);
	OctreeRenderable &octree = *system->GetOctree();
	ASSERT_EQ(octree.GetCount(), 1u);
	decorator->SetGeometry(RecordedGeometry());
	Commit();
	octree.Rebuild();
	EXPECT_EQ(octree.GetMinMax(), MinMax());
	decorator->AddInstance(At(10, 0, 0));
	Commit();
	EXPECT_TRUE(octree.IsDirty());
	EXPECT_EQ(octree.GetCount(), 1u);
	octree.Rebuild();
	EXPECT_EQ(octree.GetMinMax(), MinMax(Vector3(9.5f, -0.5f, -0.5f), Vector3(10.5f, 0.5f, 0.5f)));
}

// Additions left waiting when the scene goes away are not lost: they apply before the next one.
TEST_F(DecoratorComponent, AdditionsOfAGoneSceneAreNotStranded) {
	shared_ptr<Node> node(new Node("decorated"));
	node->AddComponent(new Transform);
	shared_ptr<Decorator> decorator(new Decorator);
	node->AddComponent(decorator.get());
	scene->AddNode(node.get());
	Commit();
	decorator->AddInstance(At(1, 0, 0));
	decorator->AddInstance(At(2, 0, 0));
	// Destroyed without a commit: the queued call is released unrun.
	system.reset();
	scene.reset();
	scene = new Scene;
	ASSERT_EQ(node->GetScene(), nullptr);
	decorator->AddInstance(At(3, 0, 0));
	const DecoratorRenderable *renderable = decorator->GetDecoratorRenderable();
	ASSERT_EQ(renderable->GetInstanceCount(), 3u);
	EXPECT_EQ(renderable->GetInstances()[0].position[0], 1.f);
	EXPECT_EQ(renderable->GetInstances()[2].position[0], 3.f);
}

} // namespace
} // namespace vx::core
