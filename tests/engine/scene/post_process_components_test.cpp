// The post-process components as settings holders: their construction values, setters (only the
// radial blur's strength is clamped), states, factory rows, reflected fields with their defaults,
// documents of every form in which only values off the defaults are written, and their setters
// inside a scene, which apply at once since no system holds them.
#include "engine/reflection/basic_types.h"
#include "engine/reflection/math_types.h"
#include "engine/reflection/serialization.h"
#include "engine/reflection/type.h"
#include "engine/reflection/type_field.h"
#include "engine/reflection/type_registry.h"
#include "engine/render_system/render_types.h"
#include "engine/renderer/gpu_types.h"
#include "engine/scene/post_process/chromatic_dispersion_post_process.h"
#include "engine/scene/nodes/component_factory.h"
#include "engine/scene/nodes/core_components.h"
#include "engine/scene/post_process/hsl_post_process.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/post_process/radial_blur_post_process.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_types.h"
#include "engine/scene/post_process/sharpen_post_process.h"
#include "tests/engine/reflection/document_forms.h"
#include "tests/engine/reflection/memory_scope_names.h"
#include "tests/engine/scene/scene_doubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

namespace vx::core {
namespace {

using vx::test::DocumentForm;
using vx::test::DocumentRoundTrip;
using vx::test::MemoryDocumentWriter;

// NaN compares unequal to everything, itself included, so results that should be NaN are tested
// with std::isnan.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Holds no state of its own; the types go into the global registry, and the helpers compare
// documents by their keys or pass a component through one.
class PostProcessComponents : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		// The registry outlives the suite, and a repeated run in the same process sets the suite
		// up again; the flag keeps the types from being registered twice.
		static std::once_flag once;
		std::call_once(once, [] {
			TypeRegistry &registry = GetTypeRegistry();
			RegisterBasicTypes(registry);
			RegisterMathTypes(registry);
			gpu::RegisterGpuTypes(registry);
			render::RegisterRenderTypes(registry);
			RegisterSceneTypes(registry);
		});
	}
	static const Type *Named(const char *name) { return GetTypeRegistry().FindType(name); }
	// The keys written for the component, sorted.
	static std::vector<std::string> Written(const Component &component) {
		// Collects the values and scopes at the top level of the document. What lies inside a
		// scope is not listed, so a disabled component shows as the name of its base's scope.
		MemoryDocumentWriter writer;
		EXPECT_TRUE(Serialize(writer, &component, component.GetConcreteType(), nullptr, nullptr));
		std::vector<std::string> keys = vx::test::ValueNames(writer.root);
		for (const std::string &scope : vx::test::ScopeNames(writer.root))
			keys.push_back(scope);
		// Lists to compare with must be in this order too. Upper case sorts before lower case, so
		// "Width" stands before "vx::core::PostProcessComponent".
		std::sort(keys.begin(), keys.end());
		return keys;
	}
	// Written into a document of the form and read back into to.
	static void RoundTrip(DocumentForm form, const Component &from, Component &to) {
		// A failed ASSERT leaves this helper but not the test that called it, so the caller's
		// checks still run afterwards.
		DocumentRoundTrip document(form);
		ASSERT_TRUE(Serialize(document.Writer(), &from, from.GetConcreteType(), nullptr, nullptr)) << form;
		IDocumentReader *reader = document.Reload();
		ASSERT_NE(reader, nullptr) << form;
		EXPECT_TRUE(Deserialize(*reader, &to, to.GetConcreteType(), nullptr, nullptr)) << form;
	}
};

TEST_F(PostProcessComponents, NewEffectsHoldTheirDefaultsAndAreAlwaysReady) {
	// Held in shared_ptr for the whole test, since the rows below store plain pointers.
	shared_ptr<SharpenPostProcess> sharpen(new SharpenPostProcess);
	shared_ptr<RadialBlurPostProcess> blur(new RadialBlurPostProcess);
	shared_ptr<ChromaticDispersionPostProcess> dispersion(new ChromaticDispersionPostProcess);
	shared_ptr<HSLPostProcess> hsl(new HSLPostProcess);
	EXPECT_EQ(sharpen->GetStrength(), 0.5f);
	EXPECT_EQ(blur->GetStrength(), 0.5f);
	EXPECT_EQ(blur->GetCenter(), Vector2(0.5f, 0.5f));
	EXPECT_EQ(dispersion->GetWidth(), 1.f);
	// Saturation 1 too: a new effect leaves the image alone.
	EXPECT_EQ(hsl->GetH(), 1.f);
	EXPECT_EQ(hsl->GetS(), 1.f);
	EXPECT_EQ(hsl->GetL(), 1.f);
	// The checks that are the same for the four effects run from a table, with the type name as
	// the message on failure.
	struct Row {
		PostProcessComponent *effect;
		const char *type;
	};
	const Row rows[] = {{sharpen.get(), "vx::core::SharpenPostProcess"},
	                    {blur.get(), "vx::core::RadialBlurPostProcess"},
	                    {dispersion.get(), "vx::core::ChromaticDispersionPostProcess"},
	                    {hsl.get(), "vx::core::HSLPostProcess"}};
	for (const Row &row : rows) {
		EXPECT_EQ(row.effect->GetAspect(), "PostProcess") << row.type;
		// Ready although the renderable and the shader are both null: a new effect has nothing to
		// wait for.
		EXPECT_EQ(row.effect->GetState(), Ready) << row.type;
		EXPECT_EQ(row.effect->GetRenderable(), nullptr) << row.type;
		EXPECT_EQ(row.effect->GetShader(), nullptr) << row.type;
		EXPECT_EQ(row.effect->GetConcreteType(), Named(row.type));
	}
}

TEST_F(PostProcessComponents, OnlyTheRadialBlurStrengthIsClamped) {
	using Setter = void (*)(Component &, float);
	using Getter = float (*)(const Component &);
	// One row makes a component, sets value through set and expects kept from get. The setters and
	// getters cast without a check, so make, set and get in a row must belong to the same class.
	struct Case {
		const char *what;
		std::function<Component *()> make;
		Setter set;
		Getter get;
		float value, kept;
	};
	// Lambdas without captures convert to plain function pointers, which is all that Setter and
	// Getter can hold.
	const Setter blur_set = [](Component &c, float v) { static_cast<RadialBlurPostProcess &>(c).SetStrength(v); };
	const Getter blur_get = [](const Component &c) {
		return static_cast<const RadialBlurPostProcess &>(c).GetStrength();
	};
	const Setter sharpen_set = [](Component &c, float v) { static_cast<SharpenPostProcess &>(c).SetStrength(v); };
	const Getter sharpen_get = [](const Component &c) {
		return static_cast<const SharpenPostProcess &>(c).GetStrength();
	};
	const Setter width_set = [](Component &c, float v) {
		static_cast<ChromaticDispersionPostProcess &>(c).SetWidth(v);
	};
	const Getter width_get = [](const Component &c) {
		return static_cast<const ChromaticDispersionPostProcess &>(c).GetWidth();
	};
	const Setter s_set = [](Component &c, float v) { static_cast<HSLPostProcess &>(c).SetS(v); };
	const Getter s_get = [](const Component &c) { return static_cast<const HSLPostProcess &>(c).GetS(); };
	const auto blur = [] { return new RadialBlurPostProcess; };
	const auto sharpen = [] { return new SharpenPostProcess; };
	const auto dispersion = [] { return new ChromaticDispersionPostProcess; };
	const auto hsl = [] { return new HSLPostProcess; };
	// The blur has a lower bound of 0 and no upper one: -1 becomes 0, while 3 and infinity stay.
	// NaN must give 0 as well, which a plain test for less than zero would miss, since comparing
	// with NaN is false. 1e-30 shows that small positive values are not rounded down to 0. The
	// other effects keep negative and huge values as given.
	const Case cases[] = {
	    {"blur -1", blur, blur_set, blur_get, -1, 0},
	    {"blur -2", blur, blur_set, blur_get, -2, 0},
	    {"blur NaN", blur, blur_set, blur_get, kNaN, 0},
	    {"blur 0", blur, blur_set, blur_get, 0, 0},
	    {"blur 3", blur, blur_set, blur_get, 3, 3},
	    {"blur infinite", blur, blur_set, blur_get, kInf, kInf},
	    {"blur tiny", blur, blur_set, blur_get, 1e-30f, 1e-30f},
	    {"sharpen -1", sharpen, sharpen_set, sharpen_get, -1, -1},
	    {"sharpen 7", sharpen, sharpen_set, sharpen_get, 7, 7},
	    {"width -4", dispersion, width_set, width_get, -4, -4},
	    {"width 0", dispersion, width_set, width_get, 0, 0},
	    {"saturation -0.5", hsl, s_set, s_get, -0.5f, -0.5f},
	    {"saturation 1e30", hsl, s_set, s_get, 1e30f, 1e30f},
	};
	for (const Case &c : cases) {
		// The shared_ptr takes over the new component, which is released at the end of the pass.
		shared_ptr<Component> component(c.make());
		c.set(*component, c.value);
		EXPECT_EQ(c.get(*component), c.kept) << c.what;
	}
	// Values that are not clamped come back as given, NaN included.
	shared_ptr<SharpenPostProcess> nan_sharpen(new SharpenPostProcess);
	// Stands outside the table because the EXPECT_EQ there would fail for NaN even when it came
	// back correctly.
	nan_sharpen->SetStrength(kNaN);
	EXPECT_TRUE(std::isnan(nan_sharpen->GetStrength()));
	shared_ptr<RadialBlurPostProcess> centred(new RadialBlurPostProcess);
	// Both coordinates lie outside 0 to 1, so a clamp on either would show.
	centred->SetCenter(Vector2(-3, 7.5f));
	EXPECT_EQ(centred->GetCenter(), Vector2(-3, 7.5f));
}

TEST_F(PostProcessComponents, TheFactoryMakesEachEffect) {
	// A factory local to the test, so the names it knows are those registered in the next two
	// lines.
	ComponentFactory factory;
	RegisterCoreComponents(factory);
	RegisterPostProcessComponents(factory);
	for (const char *name : {"vx::core::SharpenPostProcess", "vx::core::RadialBlurPostProcess",
	                         "vx::core::ChromaticDispersionPostProcess", "vx::core::HSLPostProcess"}) {
		shared_ptr<Component> made(factory.Make(name));
		ASSERT_NE(made, nullptr) << name;
		EXPECT_EQ(made->GetConcreteType(), Named(name));
		// The one reference is the one in made; the factory keeps none of its own.
		EXPECT_EQ(made->get_refcount(), 1);
		// The factory returns a plain Component, so the cast checks that the object really is an
		// effect.
		EXPECT_NE(dynamic_cast<PostProcessComponent *>(made.get()), nullptr) << name;
	}
}

TEST_F(PostProcessComponents, ReflectedTablesInOrder) {
	// keys and value_types run in parallel: entry i of one describes the same field as entry i of
	// the other.
	struct Row {
		const char *type;
		std::vector<std::string> keys;
		std::vector<std::string> value_types;
	};
	const Row rows[] = {
	    {"vx::core::PostProcessComponent", {}, {}},
	    {"vx::core::SharpenPostProcess", {"Strength"}, {"float"}},
	    {"vx::core::RadialBlurPostProcess", {"Strength", "Center"}, {"float", "vx::Vector2"}},
	    {"vx::core::ChromaticDispersionPostProcess", {"Width"}, {"float"}},
	    {"vx::core::HSLPostProcess", {"Hue", "Saturation", "Luminance"}, {"float", "float", "float"}},
	};
	for (const Row &row : rows) {
		const Type *type = Named(row.type);
		ASSERT_NE(type, nullptr) << row.type;
		ASSERT_EQ(type->GetBaseTypeCount(), 1u) << row.type;
		// An empty key list marks the row of the effects' common base, which derives from
		// Component; the rows with keys derive from that base.
		EXPECT_STREQ(type->GetBaseType(0)->GetName(),
		             row.keys.empty() ? "vx::core::Component" : "vx::core::PostProcessComponent");
		// The reflected types cannot create objects themselves; effects are made by name through
		// ComponentFactory.
		EXPECT_EQ(type->GetFactory(), nullptr) << row.type;
		// Has to stop the test on a mismatch, because the loop below indexes the fields by the
		// number of keys.
		ASSERT_EQ(type->GetFieldCount(), row.keys.size()) << row.type;
		for (uint32_t i = 0; i < row.keys.size(); ++i) {
			EXPECT_EQ(type->GetFieldName(i), row.keys[i]) << row.type;
			// Fetched by name although the index is at hand, so the lookup by key is covered as
			// well.
			const TypeField *field = type->GetField(row.keys[i].c_str());
			EXPECT_STREQ(field->GetType()->GetName(), row.value_types[i].c_str()) << row.keys[i];
			// Leaving a value out of a document because it equals its default takes both a default
			// and a way to compare the two.
			EXPECT_TRUE(field->HasDefault()) << row.keys[i];
			EXPECT_NE(field->GetComparator(), nullptr) << row.keys[i];
		}
	}
}

TEST_F(PostProcessComponents, DocumentsHoldOnlyValuesOffTheDefaults) {
	// make builds the component to be written, written lists its top-level keys in sorted order,
	// and check looks at the copy read back. check may be empty.
	struct Case {
		const char *what;
		std::function<Component *()> make;
		std::vector<std::string> written;
		std::function<void(const Component &)> check;
	};
	const auto as_hsl = [](const Component &c) -> const HSLPostProcess & {
		return static_cast<const HSLPostProcess &>(c);
	};
	const auto as_blur = [](const Component &c) -> const RadialBlurPostProcess & {
		return static_cast<const RadialBlurPostProcess &>(c);
	};
	const Case cases[] = {
	    {"new HSL",
	     [] { return new HSLPostProcess; },
	     {},
	     [&](const Component &c) {
		     EXPECT_EQ(as_hsl(c).GetH(), 1.f);
		     EXPECT_EQ(as_hsl(c).GetS(), 1.f);
		     EXPECT_EQ(as_hsl(c).GetL(), 1.f);
	     }},
	    {"HSL saturation and lightness",
	     [] {
		     auto *hsl = new HSLPostProcess;
		     // Saturation 0 and luminance 0.25 are off their default of 1 and get written. Hue
		     // stays at 1, so its key is missing, and the check finds it at 1 again.
		     hsl->SetS(0);
		     hsl->SetL(0.25f);
		     return hsl;
	     },
	     {"Luminance", "Saturation"},
	     [&](const Component &c) {
		     EXPECT_EQ(as_hsl(c).GetH(), 1.f);
		     EXPECT_EQ(as_hsl(c).GetS(), 0.f);
		     EXPECT_EQ(as_hsl(c).GetL(), 0.25f);
	     }},
	    {"new sharpen", [] { return new SharpenPostProcess; }, {}, nullptr},
	    {"negative sharpen",
	     [] {
		     auto *sharpen = new SharpenPostProcess;
		     // A negative strength is kept by the sharpen effect and has to come back from the
		     // document as -2, not 0.
		     sharpen->SetStrength(-2);
		     return sharpen;
	     },
	     {"Strength"},
	     [](const Component &c) { EXPECT_EQ(static_cast<const SharpenPostProcess &>(c).GetStrength(), -2.f); }},
	    {"blur centre only",
	     [] {
		     auto *blur = new RadialBlurPostProcess;
		     // The strength stays at 0.5, its default, so Center is the one key expected.
		     blur->SetCenter(Vector2(0.25f, 0.75f));
		     return blur;
	     },
	     {"Center"},
	     [&](const Component &c) {
		     EXPECT_EQ(as_blur(c).GetStrength(), 0.5f);
		     EXPECT_EQ(as_blur(c).GetCenter(), Vector2(0.25f, 0.75f));
	     }},
	    {"blur strength",
	     [] {
		     auto *blur = new RadialBlurPostProcess;
		     blur->SetStrength(0.125f);
		     return blur;
	     },
	     {"Strength"},
	     [&](const Component &c) { EXPECT_EQ(as_blur(c).GetStrength(), 0.125f); }},
	    {"wide dispersion",
	     [] {
		     auto *dispersion = new ChromaticDispersionPostProcess;
		     dispersion->SetWidth(3);
		     // Enabled belongs to a base class, so this row covers a value that is not among the
		     // effect's own fields.
		     dispersion->SetEnabled(false);
		     return dispersion;
	     },
	     // The disabled flag sits in the scope of the base, inside that of the effects' base.
	     {"Width", "vx::core::PostProcessComponent"},
	     [](const Component &c) {
		     EXPECT_EQ(static_cast<const ChromaticDispersionPostProcess &>(c).GetWidth(), 3.f);
		     EXPECT_FALSE(c.GetEnabled());
	     }},
	};
	for (const Case &c : cases) {
		shared_ptr<Component> from(c.make());
		// Compared for each row, including those that write nothing.
		EXPECT_EQ(Written(*from), c.written) << c.what;
		// An empty document has no XML form; the others are read back in every form.
		if (c.written.empty())
			continue;
		for (DocumentForm form : vx::test::kAllForms) {
			// A fresh target for each form, so nothing read from one form can be mistaken for the
			// result of another.
			shared_ptr<Component> to(c.make());
			// Start from other values, so that a key that is not read shows.
			if (auto *hsl = dynamic_cast<HSLPostProcess *>(to.get()))
				hsl->SetS(0.5f), hsl->SetL(0.5f);
			RoundTrip(form, *from, *to);
			if (c.check)
				c.check(*to);
		}
	}
	// A scope without the keys gives the registered defaults.
	MemoryDocumentWriter empty;
	// Reads from a root with no keys at all.
	vx::test::MemoryDocumentReader reader(empty.root);
	shared_ptr<HSLPostProcess> hsl(new HSLPostProcess);
	// Moves the value off its default first. Finding 1 afterwards means that a missing key resets
	// the field and does not leave the 0.5 in place.
	hsl->SetS(0.5f);
	EXPECT_TRUE(Deserialize(reader, hsl.get(), Named("vx::core::HSLPostProcess"), nullptr, nullptr));
	EXPECT_EQ(hsl->GetS(), 1.f);
	// A stored strength of -1 on a radial blur reads back clamped, through the setter.
	MemoryDocumentWriter negative;
	// Put into the document by hand, because a blur never holds -1: its setter would have stored
	// 0, and Serialize would have written that.
	negative.root.Set("Strength", -1.f);
	vx::test::MemoryDocumentReader negative_reader(negative.root);
	shared_ptr<RadialBlurPostProcess> blur(new RadialBlurPostProcess);
	EXPECT_TRUE(Deserialize(negative_reader, blur.get(), Named("vx::core::RadialBlurPostProcess"), nullptr, nullptr));
	EXPECT_EQ(blur->GetStrength(), 0.f);
}

// No system of the scene takes a post-process component, so nothing defers its setters.
TEST_F(PostProcessComponents, SettersInASceneApplyAtOnce) {
	shared_ptr<Scene> scene(new Scene);
	// Sets up the scene's own systems, so that the null system found below is not just due to an
	// empty scene.
	scene->SetupCoreSystemsAndComponents(nullptr);
	shared_ptr<Node> node(new Node("effects"));
	shared_ptr<HSLPostProcess> hsl(new HSLPostProcess);
	shared_ptr<HSLPostProcess> second(new HSLPostProcess);
	shared_ptr<RadialBlurPostProcess> blur(new RadialBlurPostProcess);
	// The casts give the list a single element type, which the two effect classes would not yield
	// by themselves.
	for (Component *effect : {(Component *)hsl.get(), (Component *)second.get(), (Component *)blur.get()})
		node->AddComponent(effect);
	scene->AddNode(node.get());
	// The checks below run after a commit, so they see the scene with the node in it.
	test::CommitNow(*scene);
	EXPECT_EQ(node->GetComponents().size(), 3u) << "several effects on one node";
	EXPECT_EQ(hsl->GetSceneSystem(), nullptr);
	// No system also means no call queue, the place where a setter would have to wait.
	EXPECT_EQ(hsl->GetCallQueue(), nullptr);
	// No commit stands between these setters and the reads below, so a deferred setter would still
	// show the old values, 1 for the hue and 0.5 for the strength.
	hsl->SetH(0.5f);
	blur->SetStrength(-1);
	EXPECT_EQ(hsl->GetH(), 0.5f);
	// The clamp works the same inside a scene: -1 is stored as 0.
	EXPECT_EQ(blur->GetStrength(), 0.f);
	scene->Dispose();
}

} // namespace
} // namespace vx::core
