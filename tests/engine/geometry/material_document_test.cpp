/*
 * Checks how a material is built in memory, turned into a document and read back. The first test
 * works on a Material directly; the others go through the fixture, whose Write and Read pass the
 * reflected type to the generic serializer, or through the file functions that load and save by
 * path. Documents are either inspected as an in-memory tree of scopes or sent through each
 * document form and compared after reloading. Type registration has to come before any of this,
 * because the type is looked up by name. The recorded log is part of the expected result: silent
 * where input is accepted, one exact line where it is not.
 */
#include "engine/geometry/core_material.h"
#include "engine/geometry/material_document.h"
#include "engine/io/core_resources.h"
#include "engine/reflection/serialization.h"

#include "tests/engine/document/memory_document.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/geometry/geometry_document_support.h"
#include "tests/engine/io/memory_files.h"
#include "tests/engine/reflection/document_forms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vx::core::Material;
using vx::core::MaterialValue;
using vx::core::ShaderType;
using vx::test::DocumentForm;
using vx::test::MemoryScope;
using vx::test::Text;

// GoogleTest builds a new fixture object for each test, so the log is per test, while type
// registration is shared by the whole suite.
class MaterialDocument : public ::testing::Test {
protected:
	static void SetUpTestSuite() { vx::test::RegisterCoreDocumentTypesOnce(); }

	static const vx::Type *MaterialType() { return vx::GetTypeRegistry().GetType("vx::core::Material"); }

	// Each call makes its own context, as Read does, so nothing remembered from one document can
	// affect the next one within a test.
	static bool Write(vx::IDocumentWriter &writer, const Material &m) {
		vx::SerializationContext context;
		return vx::Serialize(writer, &m, MaterialType(), &context, nullptr);
	}
	static bool Read(vx::IDocumentReader &reader, Material &m) {
		vx::DeserializationContext context;
		return vx::Deserialize(reader, &m, MaterialType(), &context, nullptr);
	}
	static std::string StringValue(const MemoryScope &scope, const char *name) {
		const vx::test::MemoryValue *value = scope.Find(name);
		return value && std::holds_alternative<std::string>(*value) ? std::get<std::string>(*value) : "<none>";
	}

	vx::test::RecordedLog log;
};

// A plain TEST, since nothing is serialized here and the type registry is not needed.
TEST(CoreMaterial, AddValueKeepsNamesUnique) {
	Material m;
	EXPECT_EQ(m.get_refcount(), 0);
	EXPECT_TRUE(m.GetShader().empty());
	EXPECT_EQ(m.GetValue("diffuse_color"), nullptr);

	MaterialValue *first = m.AddValue("diffuse_color", vx::core::ShaderVector4);
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(Text(first->GetName()), "diffuse_color");
	EXPECT_EQ(first->GetType(), vx::core::ShaderVector4);
	EXPECT_EQ(first->GetValue().GetFloat4(), (std::array<float, 4>{0, 0, 0, 0}));
	EXPECT_TRUE(first->GetValue().GetPath().empty());
	// Adding a name again returns the same object, hence the pointer comparison and a count that
	// stays at 1.
	EXPECT_EQ(m.AddValue("diffuse_color", vx::core::ShaderVector4), first);
	EXPECT_EQ(m.GetValueCount(), 1u);

	MaterialValue *shine = m.AddValue("shine", vx::core::ShaderVector3);
	shine->GetValue().SetFloat3(1, 2, 3);
	// An existing name keeps its type and value.
	MaterialValue *again = m.AddValue("shine", vx::core::ShaderFloat);
	EXPECT_EQ(again->GetType(), vx::core::ShaderVector3);
	EXPECT_EQ(again->GetValue().GetFloat3(), (std::array<float, 3>{1, 2, 3}));
	EXPECT_EQ(m.GetValueCount(), 2u);
	EXPECT_EQ(m.GetValue("shine"), again);
	EXPECT_EQ(m.GetValue("Shine"), nullptr);
	// Looked up again by name instead of through `first`, so the check does not depend on the
	// earlier pointer surviving the addition of "shine".
	EXPECT_EQ(Text(m.GetValue("diffuse_color")->GetName()), "diffuse_color");

	// The empty name and null are the same name.
	MaterialValue *unnamed = m.AddValue(nullptr, vx::core::ShaderInt);
	// The second call asks for another type and still gets the first object, so the count below is
	// 3: "diffuse_color", "shine" and the unnamed one.
	EXPECT_EQ(m.AddValue("", vx::core::ShaderFloat), unnamed);
	EXPECT_EQ(m.GetValueCount(), 3u);
}

// With no shader the Shader value is left out altogether instead of being written empty, while the
// MaterialValues scope is written even when it has no children.
TEST_F(MaterialDocument, ANewMaterialWritesAnEmptyValueScopeAndNoShader) {
	Material empty;
	vx::test::MemoryDocumentWriter writer;
	ASSERT_TRUE(Write(writer, empty));
	ASSERT_EQ(writer.root.children.size(), 1u);
	const MemoryScope &scope = *writer.root.children[0];
	EXPECT_EQ(scope.name, "Material");
	EXPECT_TRUE(scope.values.empty());
	ASSERT_EQ(scope.children.size(), 1u);
	EXPECT_EQ(scope.children[0]->name, "MaterialValues");
	EXPECT_TRUE(scope.children[0]->children.empty());

	Material read;
	vx::test::MemoryDocumentReader reader(writer.root);
	ASSERT_TRUE(Read(reader, read));
	EXPECT_TRUE(read.GetShader().empty());
	EXPECT_EQ(read.GetValueCount(), 0u);
	// Reading has to leave the scopes it entered, so that the reader is back at the root
	// afterwards.
	EXPECT_TRUE(reader.Path().empty());
}

// Each value type's document text, and what every form reads back.
TEST_F(MaterialDocument, ValuesAreWrittenInTheirDocumentText) {
	// The setter is a plain function pointer, so the same code can fill the material and, later,
	// the value expected after reading.
	struct Case {
		const char *name;
		ShaderType type;
		void (*set)(vx::core::ShaderValue &);
		const char *text;
	};
	// A lone float is written with six decimals and vector components with four. The fractions
	// used, such as 0.25 and 0.125, are exact in binary and fit in those digits, so the round trip
	// can be compared for equality. The "sky" path holds a comma and quotes to exercise escaping
	// in the text forms.
	const Case cases[] = {
	    {"count", vx::core::ShaderInt, [](vx::core::ShaderValue &v) { v.SetInt(-42); }, "-42"},
	    {"mask", vx::core::ShaderUInt, [](vx::core::ShaderValue &v) { v.SetUnsigned(7); }, "7"},
	    {"gloss", vx::core::ShaderFloat, [](vx::core::ShaderValue &v) { v.SetFloat(0.25f); }, "0.250000"},
	    {"offset", vx::core::ShaderVector2, [](vx::core::ShaderValue &v) { v.SetFloat2(-1, 0.125f); },
	     "vec2(-1.0000, 0.1250)"},
	    {"diffuse_color", vx::core::ShaderVector3, [](vx::core::ShaderValue &v) { v.SetFloat3(1, 0.5f, 0); },
	     "vec3(1.0000, 0.5000, 0.0000)"},
	    {"tint", vx::core::ShaderVector4, [](vx::core::ShaderValue &v) { v.SetFloat4(0, 0.25f, 0.5f, 1); },
	     "vec4(0.0000, 0.2500, 0.5000, 1.0000)"},
	    {"diffuse_map", vx::core::ShaderTexture2D,
	     [](vx::core::ShaderValue &v) { v.SetPath(vx::string("@core/textures/noise.tga")); },
	     "@core/textures/noise.tga"},
	    {"sky", vx::core::ShaderTextureCube, [](vx::core::ShaderValue &v) { v.SetPath(vx::string("sky, \"a\".dds")); },
	     "sky, \"a\".dds"},
	    {"bones", vx::core::ShaderMatrix4, [](vx::core::ShaderValue &v) { v.SetFloat4(1, 2, 3, 4); }, ""},
	    {"nothing", vx::core::ShaderNoType, [](vx::core::ShaderValue &) {}, ""},
	};
	Material m;
	m.SetShader("@core/surfaces/diffuse_specular.isl");
	// The names are all different, so each AddValue appends and value i of the material matches
	// cases[i] in the checks below.
	for (const Case &c : cases)
		c.set(m.AddValue(c.name, c.type)->GetValue());

	vx::test::MemoryDocumentWriter writer;
	ASSERT_TRUE(Write(writer, m));
	const MemoryScope &scope = *writer.root.children[0];
	EXPECT_EQ(StringValue(scope, "Shader"), "@core/surfaces/diffuse_specular.isl");
	const MemoryScope &values = *scope.children[0];
	ASSERT_EQ(values.children.size(), std::size(cases));
	for (size_t i = 0; i < std::size(cases); ++i) {
		EXPECT_EQ(StringValue(*values.children[i], "Name"), cases[i].name);
		EXPECT_EQ(StringValue(*values.children[i], "Type"), Text(vx::core::GetShaderTypeName(cases[i].type)));
		EXPECT_EQ(StringValue(*values.children[i], "Value"), cases[i].text) << cases[i].name;
	}

	for (DocumentForm form : vx::test::kAllForms) {
		SCOPED_TRACE(vx::test::FormName(form));
		vx::test::DocumentRoundTrip trip(form);
		ASSERT_TRUE(Write(trip.Writer(), m));
		vx::IDocumentReader *reader = trip.Reload();
		ASSERT_NE(reader, nullptr);
		Material read;
		ASSERT_TRUE(Read(*reader, read));
		EXPECT_EQ(Text(read.GetShader()), "@core/surfaces/diffuse_specular.isl");
		ASSERT_EQ(read.GetValueCount(), std::size(cases));
		for (size_t i = 0; i < std::size(cases); ++i) {
			const MaterialValue &value = *read.GetValueAt(uint32_t(i));
			EXPECT_EQ(Text(value.GetName()), cases[i].name);
			EXPECT_EQ(value.GetType(), cases[i].type);
			// Starts at the default value and stays there for the matrix: its text is empty, so
			// the 1, 2, 3, 4 set above cannot come back.
			vx::core::ShaderValue expected;
			if (cases[i].type != vx::core::ShaderMatrix4) // matrices are not kept
				cases[i].set(expected);
			// Comparing four components for each type also checks those that a shorter type such
			// as vec2 does not set.
			EXPECT_EQ(value.GetValue().GetUnsigned4(), expected.GetUnsigned4()) << cases[i].name;
			EXPECT_EQ(Text(value.GetValue().GetPath()), Text(expected.GetPath()));
		}
	}
	// The matrix causes no warning here because its text is empty; the next test shows that
	// non-empty mat4 text does.
	EXPECT_TRUE(log.Take().empty());
}

// Faulty entries do not make the read fail. Each child of MaterialValues takes one slot in
// document order, and what cannot be understood is left at its default.
TEST_F(MaterialDocument, HandWrittenDocumentsReadWhatTheyCan) {
	vx::test::MemoryDocumentWriter writer;
	MemoryScope &material = writer.root.AddChild("Material");
	// An unrelated scope placed first shows that MaterialValues is found by name and not by
	// position.
	material.AddChild("Other");
	MemoryScope &values = material.AddChild("MaterialValues");
	values.AddChild("Value")
	    .Set("Name", std::string("m"))
	    .Set("Type", std::string("mat4"))
	    .Set("Value", std::string("mat4(1)"));
	values.AddChild("NotAValue").Set("Name", std::string("ignored"));
	// A comma is accepted as the decimal mark in a single float, so "0,5" reads as 0.5.
	values.AddChild("Value")
	    .Set("Name", std::string("f"))
	    .Set("Type", std::string("float"))
	    .Set("Value", std::string("0,5"));
	values.AddChild("Value").Set("Name", std::string("bad")).Set("Type", std::string("vec9"));
	values.AddChild("Value")
	    .Set("Name", std::string("v"))
	    .Set("Type", std::string("vec3"))
	    .Set("Value", std::string("1, 2"));
	values.AddChild("Value").Set("Name", std::string("untyped")).Set("Value", std::string("3"));

	Material read;
	vx::test::MemoryDocumentReader reader(writer.root);
	ASSERT_TRUE(Read(reader, read));
	EXPECT_TRUE(read.GetShader().empty());
	// Six children, six slots: "m", the ignored one, "f", "bad", "v" and "untyped", at indices 0
	// to 5.
	ASSERT_EQ(read.GetValueCount(), 6u);
	EXPECT_EQ(Text(read.GetValueAt(0)->GetName()), "m");
	EXPECT_EQ(read.GetValueAt(0)->GetType(), vx::core::ShaderMatrix4);
	// A child of another name keeps its slot empty.
	EXPECT_TRUE(read.GetValueAt(1)->GetName().empty());
	EXPECT_EQ(read.GetValueAt(1)->GetType(), vx::core::ShaderNoType);
	EXPECT_EQ(read.GetValueAt(2)->GetValue().GetFloat(), 0.5f);
	EXPECT_EQ(Text(read.GetValueAt(3)->GetName()), "bad");
	// The unknown type name "vec9" costs the entry its type but not its name.
	EXPECT_EQ(read.GetValueAt(3)->GetType(), vx::core::ShaderNoType);
	EXPECT_EQ(read.GetValueAt(4)->GetType(), vx::core::ShaderVector3);
	// Two numbers for a vec3 are not taken in part: the result is 0, 0, 0 and not 1, 2, 0.
	EXPECT_EQ(read.GetValueAt(4)->GetValue().GetFloat3(), (std::array<float, 3>{0, 0, 0}));
	// Without a type the text "3" is not parsed, so the value stays 0.
	EXPECT_EQ(read.GetValueAt(5)->GetValue().GetInt(), 0);
	// The shader language names the type by its keyword in this warning.
	EXPECT_EQ(log.Take(), std::vector<std::string>{"warn|Parsing shader value of type mat4 is not implemented"});
}

// A MaterialValues scope under another parent does not count: the read fails when the root has no
// Material scope, and still leaves the reader at the root.
TEST_F(MaterialDocument, ADocumentWithoutMaterialFails) {
	vx::test::MemoryDocumentWriter writer;
	writer.root.AddChild("Geometry").AddChild("MaterialValues");
	Material read;
	vx::test::MemoryDocumentReader reader(writer.root);
	EXPECT_FALSE(Read(reader, read));
	EXPECT_TRUE(reader.Path().empty());
}

TEST_F(MaterialDocument, FilesSaveAndLoad) {
	vx::test::MemoryFiles files;
	Material m;
	m.SetShader("a.isl");
	m.AddValue("gloss", vx::core::ShaderFloat)->GetValue().SetFloat(0.75f);
	struct Case {
		const char *path;
		const char *starts_with;
	};
	// ".mat" is not an extension the writers know: it is written as JSON and read back by content.
	const Case cases[] = {{"a.mat", "{"}, {"a.xml", "<"}, {"a.json", "{"}, {"a.bin", "NBIN"}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.path);
		ASSERT_TRUE(vx::core::SaveCoreMaterial(c.path, &m));
		// Only the leading bytes are compared, enough to tell which format the extension selected.
		EXPECT_EQ(Text(files.filesystem.FileToString(vx::string(c.path))).substr(0, std::strlen(c.starts_with)),
		          c.starts_with);
		// The loaded material comes back with a reference count of 0, so no reference owns it and
		// the unique_ptr deletes it.
		std::unique_ptr<Material> read(vx::core::LoadCoreMaterial(c.path));
		ASSERT_NE(read, nullptr);
		EXPECT_EQ(read->get_refcount(), 0);
		// The name comes from the path given to the loader; `m` was never named.
		EXPECT_EQ(Text(read->GetName()), c.path);
		EXPECT_EQ(Text(read->GetShader()), "a.isl");
		ASSERT_NE(read->GetValue("gloss"), nullptr);
		EXPECT_EQ(read->GetValue("gloss")->GetValue().GetFloat(), 0.75f);
	}
	// Take also empties the log, so the error checked below can only come from the failed load.
	EXPECT_TRUE(log.Take().empty());

	EXPECT_EQ(vx::core::LoadCoreMaterial("missing.mat"), nullptr);
	EXPECT_EQ(log.Take().back(), "error|DocumentReaderFromPath(missing.mat) failed to load document");
	EXPECT_EQ(vx::core::LoadCoreMaterial(nullptr), nullptr);
	EXPECT_FALSE(vx::core::SaveCoreMaterial(nullptr, &m));
}

TEST_F(MaterialDocument, TheCoreDefaultMaterialHasADiffuseSpecularSurfaceAndNoValues) {
	vx::test::MemoryFiles files;
	// Has to come before the load, which finds its "@core/" path among the mounted resources.
	ASSERT_TRUE(vx::MountInternalCoreResources());
	std::unique_ptr<Material> read(vx::core::LoadCoreMaterial("@core/materials/default.mat"));
	ASSERT_NE(read, nullptr);
	EXPECT_EQ(Text(read->GetShader()), "@core/surfaces/diffuse_specular.isl");
	EXPECT_EQ(read->GetValueCount(), 0u);
	EXPECT_EQ(Text(read->GetName()), "@core/materials/default.mat");
}

} // namespace
