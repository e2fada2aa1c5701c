/*
 * Checks how the reflection system treats renderer resources: the class types, the shared-pointer
 * types that hold them, and their trip through documents as plain names. Writing turns a pointer
 * into the resource's name; reading passes the name to the current renderer, which loads the
 * resource or returns the one it has cached. The fixture registers the types once per process and
 * gives each test a memory filesystem and renderer signals. A test that needs a renderer creates
 * it locally, so it is gone before TearDown runs.
 */
#include "engine/document/binary_document_reader.h"
#include "engine/document/binary_document_writer.h"
#include "engine/foundation/binary_blob.h"
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/serialization.h"
#include "engine/reflection/shared_ptr_accessor.h"
#include "engine/reflection/type.h"
#include "engine/reflection/type_registry.h"
#include "engine/reflection/type_serializer.h"
#include "engine/reflection/type_value.h"
#include "engine/renderer/gpu_types.h"
#include "engine/renderer/renderer.h"
#include "engine/renderer/shader.h"
#include "engine/renderer/texture.h"

#include "tests/engine/document/memory_document.h"
#include "tests/engine/foundation/recorded_log.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

using vx::Type;
using vx::gpu::Shader;
using vx::gpu::Texture;
using vx::test::MemoryDocumentReader;
using vx::test::MemoryDocumentWriter;

// Answers every back-end operation inertly.
class InertRenderer : public vx::gpu::Renderer {};

class GpuTypes : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		static std::once_flag once;
		// The type registry outlives the suite, so call_once keeps a repeated run in the same
		// process from registering the types again.
		std::call_once(once, [] {
			vx::TypeRegistry &registry = vx::GetTypeRegistry();
			vx::RegisterBasicTypes(registry);
			vx::gpu::RegisterGpuTypes(registry);
			vx::gpu::RegisterGpuResourceSerializers(registry);
		});
	}
	void SetUp() override {
		filesystem.Mount(memory.get());
		vx::SetFilesystem(&filesystem);
		vx::gpu::SetRendererSignals(&signals);
	}
	void TearDown() override {
		// Both process-wide pointers refer to members of this fixture, so they are cleared before
		// those members are destroyed.
		vx::gpu::SetRendererSignals(nullptr);
		vx::SetFilesystem(nullptr);
	}

	static const Type *Named(const char *name) { return vx::GetTypeRegistry().GetType(name); }

	void PutFile(const char *path) { ASSERT_TRUE(filesystem.FileSave(vx::string(path), "not a picture", 13)); }

	// Reads a shared pointer of the type from a document holding the value "ref" (when given).
	template <class R> bool ReadReference(const char *type, const char *text, vx::shared_ptr<R> &out) {
		// A null text leaves the document without "ref", while "" stores an empty string; the two
		// read differently. The result is that of Deserialize, and out keeps its earlier value if
		// the read does not touch it.
		MemoryDocumentWriter writer;
		if (text)
			writer.root.Set("ref", std::string(text));
		MemoryDocumentReader reader(writer.root);
		return vx::Deserialize(reader, &out, Named(type), nullptr, "ref");
	}

	vx::gpu::RendererSignals signals;
	vx::io::Filesystem filesystem;
	vx::shared_ptr<vx::io::Memory> memory{new vx::io::Memory};
	vx::test::RecordedLog log;
};

TEST_F(GpuTypes, ResourceClassesAreSharedObjects) {
	const Type *shared = Named("vx::shared_object");
	for (const char *name :
	     {"vx::gpu::Renderer", "vx::gpu::RenderTarget", "vx::gpu::Buffer", "vx::gpu::Texture", "vx::gpu::Shader"}) {
		EXPECT_TRUE(Named(name)->Inherits(shared)) << name;
		EXPECT_EQ(Named(name)->GetFactory(), nullptr) << name;
		EXPECT_EQ(Named(name)->GetFieldCount(), 0u) << name;
	}
	vx::shared_ptr<InertRenderer> renderer(new InertRenderer);
	vx::shared_ptr<Shader> shader(renderer->NewShader(vx::string("s")));
	// The reflected cast works on untyped pointers, so any base-class offset has to come from the
	// registered type data. Comparing with the compiler's own static_cast shows that the offset is
	// right.
	void *as_shared = Named("vx::gpu::Shader")->Cast(static_cast<void *>(shader.get()), shared);
	EXPECT_EQ(as_shared, static_cast<void *>(static_cast<vx::shared_object *>(shader.get())));

	for (const char *name : {"vx::gpu::sTexture", "vx::gpu::sShader"}) {
		// A shared pointer is the size of one raw pointer, 8 bytes on a 64-bit target.
		EXPECT_EQ(Named(name)->GetSize(), 8u) << name;
		ASSERT_NE(Named(name)->GetSharedPtrAccessor(), nullptr) << name;
		EXPECT_EQ(Named(name)->GetSerializer()->GetSerializedType(), Named("vx::string"));
	}
	EXPECT_EQ(Named("vx::gpu::sTexture")->GetSharedPtrAccessor()->GetType(), Named("vx::gpu::Texture"));
	EXPECT_EQ(Named("vx::gpu::sShader")->GetSharedPtrAccessor()->GetType(), Named("vx::gpu::Shader"));
}

TEST_F(GpuTypes, TypeValuesCountReferences) {
	vx::shared_ptr<InertRenderer> renderer(new InertRenderer);
	vx::shared_ptr<Texture> texture(renderer->NewTexture("t"));
	ASSERT_EQ(texture->get_refcount(), 1);
	{
		// A value made from the object itself takes a reference, raising the count from 1 to 2. A
		// value made from the shared pointer holds its own copy of that pointer, raising it to 3,
		// which is why its data address differs from that of the local variable. Leaving the block
		// gives both references back.
		vx::TypeValue object(Named("vx::gpu::Texture"), texture.get());
		EXPECT_EQ(texture->get_refcount(), 2);
		vx::TypeValue pointer(Named("vx::gpu::sTexture"), &texture);
		EXPECT_EQ(texture->get_refcount(), 3);
		EXPECT_NE(pointer.GetData(), static_cast<void *>(&texture));
	}
	EXPECT_EQ(texture->get_refcount(), 1);
}

TEST_F(GpuTypes, ReferencesAreWrittenAsNames) {
	vx::shared_ptr<InertRenderer> renderer(new InertRenderer);
	vx::shared_ptr<Texture> texture(renderer->NewTexture("wall.png"));
	// A null pointer is still written, as an empty string, so the document always holds the key
	// and a later read can tell "empty" from "absent".
	vx::shared_ptr<Texture> none;
	vx::shared_ptr<Shader> shader(renderer->NewShader(vx::string("lit.isl")));
	MemoryDocumentWriter writer;
	EXPECT_TRUE(vx::Serialize(writer, &texture, Named("vx::gpu::sTexture"), nullptr, "diffuse"));
	EXPECT_TRUE(vx::Serialize(writer, &none, Named("vx::gpu::sTexture"), nullptr, "empty"));
	EXPECT_TRUE(vx::Serialize(writer, &shader, Named("vx::gpu::sShader"), nullptr, "shader"));
	EXPECT_EQ(std::get<std::string>(*writer.root.Find("diffuse")), "wall.png");
	EXPECT_EQ(std::get<std::string>(*writer.root.Find("empty")), "");
	EXPECT_EQ(std::get<std::string>(*writer.root.Find("shader")), "lit.isl");
}

TEST_F(GpuTypes, NamesAreLoadedThroughTheRendererCache) {
	vx::shared_ptr<InertRenderer> renderer(new InertRenderer);
	// The file's bytes are no picture, yet the reads below yield a texture: what sets this name
	// apart from missing.png is that the file exists.
	PutFile("wall.png");
	vx::shared_ptr<Texture> first, second;
	ASSERT_TRUE(ReadReference("vx::gpu::sTexture", "wall.png", first));
	ASSERT_TRUE(ReadReference("vx::gpu::sTexture", "wall.png", second));
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(first.get(), second.get());
	EXPECT_EQ(vx::test::Text(first->GetName()), "wall.png");

	// A name the renderer cannot load reads as true, with nothing held.
	vx::shared_ptr<Texture> missing(renderer->NewTexture("old"));
	EXPECT_TRUE(ReadReference("vx::gpu::sTexture", "missing.png", missing));
	EXPECT_EQ(missing, nullptr);
	vx::shared_ptr<Shader> shader;
	EXPECT_TRUE(ReadReference("vx::gpu::sShader", "missing.isl", shader));
	EXPECT_EQ(shader, nullptr);
	// The empty name is the empty pointer.
	EXPECT_TRUE(ReadReference("vx::gpu::sTexture", "", first));
	EXPECT_EQ(first, nullptr);
	// Without the value the read fails and the pointer stays.
	EXPECT_FALSE(ReadReference("vx::gpu::sTexture", nullptr, second));
	EXPECT_NE(second, nullptr);
	// The test gives up its own references first, so they no longer keep the texture alive when
	// the cache is purged.
	first.reset();
	second.reset();
	renderer->PurgeCache();
}

// An NBIN reader hands the name over in place instead of copying it: each case reads as through
// a reader that copies.
TEST_F(GpuTypes, NamesReadInPlaceLoadAsCopiedNames) {
	vx::shared_ptr<InertRenderer> renderer(new InertRenderer);
	PutFile("wall.png");
	vx::shared_ptr<Texture> wall;
	ASSERT_TRUE(ReadReference("vx::gpu::sTexture", "wall.png", wall));
	ASSERT_NE(wall, nullptr);
	// The write functions are plain function pointers, so their lambdas cannot capture anything.
	// The expected pointer owns nothing; wall keeps that texture alive until the loop is done.
	struct Case {
		const char *what;
		void (*write)(vx::BinaryDocumentWriter &);
		bool read;
		const Texture *expected; // null: the empty pointer; the old texture when the read fails
	} cases[] = {
	    {"cached name", [](vx::BinaryDocumentWriter &w) { w.WriteString("ref", vx::string("wall.png")); }, true,
	     wall.get()},
	    {"unknown name", [](vx::BinaryDocumentWriter &w) { w.WriteString("ref", vx::string("missing.png")); }, true,
	     nullptr},
	    {"empty name", [](vx::BinaryDocumentWriter &w) { w.WriteString("ref", vx::string()); }, true, nullptr},
	    {"no value", [](vx::BinaryDocumentWriter &w) { w.WriteString("other", vx::string("wall.png")); }, false,
	     nullptr},
	    {"not a string", [](vx::BinaryDocumentWriter &w) { w.WriteInt("ref", 3); }, false, nullptr},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		vx::BinaryDocumentWriter writer;
		c.write(writer);
		// The image is declared before the reader and so is destroyed after it, which matters for
		// a reader that hands out names in place.
		vx::BinaryBlob image;
		ASSERT_TRUE(writer.Save(image));
		vx::BinaryDocumentReader reader;
		ASSERT_TRUE(reader.Load(image));
		vx::shared_ptr<Texture> old(renderer->NewTexture("old"));
		// Starting from the old texture keeps three outcomes apart: the cached texture, null for a
		// name that loads nothing, and the old texture itself when the read fails and must not
		// touch the pointer.
		vx::shared_ptr<Texture> read = old;
		EXPECT_EQ(vx::Deserialize(reader, &read, Named("vx::gpu::sTexture"), nullptr, "ref"), c.read);
		EXPECT_EQ(read.get(), c.read ? c.expected : old.get());
	}
	wall.reset();
	renderer->PurgeCache();
}

TEST_F(GpuTypes, WithoutARendererNothingIsLoaded) {
	// This test relies on earlier ones having released their renderers, since the current renderer
	// is process-wide.
	ASSERT_EQ(vx::GetRenderer(), nullptr);
	PutFile("wall.png");
	vx::shared_ptr<Texture> texture;
	// Discards lines logged so far, so that the comparison below sees only what the read itself
	// logs.
	log.Take();
	EXPECT_TRUE(ReadReference("vx::gpu::sTexture", "wall.png", texture));
	EXPECT_EQ(texture, nullptr);
	EXPECT_EQ(log.Take(), std::vector<std::string>{"error|Cannot load 'wall.png': no renderer exists"});
	// The empty name asks for no load, so it gives a null pointer without the error, even with no
	// renderer.
	EXPECT_TRUE(ReadReference("vx::gpu::sTexture", "", texture));
	EXPECT_TRUE(log.Take().empty());
}

} // namespace
