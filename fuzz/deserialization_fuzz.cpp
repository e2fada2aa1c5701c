// Reads the input as a JSON document and deserializes it into typed engine values: basic values,
// the math types and arrays of each, whole and from every scope the document names, so that
// whatever a document holds reaches each type's reader. A value that was read is written again.
#include "engine/document/json_document_writer.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/math_types.h"
#include "engine/reflection/serialization.h"
#include "engine/reflection/type_registry.h"
#include "fuzz/memory_input.h"

#include <cstddef>
#include <cstdint>

namespace {

template <class T> void ReadAndWrite(vx::IDocumentReader &reader) {
	T value = vx::SerializationStartValue(vx::TypeTag<T>{});
	if (!vx::Deserialize(reader, &value, vx::TypeOf<T>(), nullptr, nullptr))
		return;
	vx::JSONDocumentWriter writer;
	vx::TSerialize(writer, value);
}

void ReadEveryType(vx::IDocumentReader &reader) {
	ReadAndWrite<int>(reader);
	ReadAndWrite<float>(reader);
	ReadAndWrite<vx::string>(reader);
	ReadAndWrite<vx::array<int>>(reader);
	ReadAndWrite<vx::array<vx::string>>(reader);
	ReadAndWrite<vx::BinaryBlob>(reader);
	ReadAndWrite<vx::Color>(reader);
	ReadAndWrite<vx::Vector2>(reader);
	ReadAndWrite<vx::Vector3>(reader);
	ReadAndWrite<vx::Vector4>(reader);
	ReadAndWrite<vx::Quaternion>(reader);
	ReadAndWrite<vx::Matrix3>(reader);
	ReadAndWrite<vx::Matrix4>(reader);
	ReadAndWrite<vx::Matrix44>(reader);
	ReadAndWrite<vx::OBB>(reader);
	ReadAndWrite<vx::MinMax>(reader);
	ReadAndWrite<vx::array<vx::Vector3>>(reader);
	ReadAndWrite<vx::array<vx::Matrix44>>(reader);
	ReadAndWrite<vx::array<vx::Quaternion>>(reader);
}

bool RegisterOnce() {
	vx::TypeRegistry &registry = vx::GetTypeRegistry();
	vx::RegisterBasicTypes(registry);
	vx::RegisterBasicArrayTypes(registry);
	vx::RegisterMathTypes(registry);
	return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static const bool registered = RegisterOnce();
	(void)registered;
	return vx::fuzz::FuzzJSONScopes(data, size, ReadEveryType);
}
