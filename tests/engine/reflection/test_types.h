/*
 * Supplies the reflection tests with types to inspect: reference-counted objects, enumerations of
 * two widths and a struct with varied members. The tag overloads give each type its registered
 * name, and RegisterTestTypes describes the types to the process registry. A test calls it before
 * it looks up fields or methods.
 */
#pragma once

// Small engine-like types registered on the process registry for the reflection tests.

#include "engine/foundation/shared_object.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/type_registration.h"

#include <cstdint>
#include <mutex>

namespace vx::test {

struct Node : shared_object {
	int id = 0;
};
struct Texture : shared_object {};
using sNode = shared_ptr<Node>;

enum class Order : uint8_t { ZYX = 0, YZX = 1, ZXY = 2, XZY = 3, YXZ = 4, XYZ = 5, XY = 6 };
enum class Wide : uint32_t { Small = 1, Large = 70000 };

// The registered defaults differ from these initializers: a new Widget has count 0 and order ZYX,
// while its fields register 3 and YXZ.
struct Widget {
	int count = 0;
	float weight = 0;
	string name;
	Order order = Order::ZYX;
	Wide wide = Wide::Small;
	sNode node;
	array<int> numbers;

	bool GetEnabled() const { return enabled; }
	void SetEnabled(bool value) {
		enabled = value;
		++enabled_sets;
	}
	bool enabled = true;
	// Counts calls of SetEnabled, so a test can tell a write through the setter from a direct
	// write to enabled.
	int enabled_sets = 0;

	int Doubled() const { return count * 2; }
};

constexpr const char *ReflectedTypeName(TypeTag<Node>) { return "test::Node"; }
constexpr const char *ReflectedTypeName(TypeTag<Texture>) { return "test::Texture"; }
constexpr const char *ReflectedTypeName(TypeTag<sNode>) { return "test::sNode"; }
constexpr const char *ReflectedTypeName(TypeTag<Order>) { return "test::Order"; }
constexpr const char *ReflectedTypeName(TypeTag<Wide>) { return "test::Wide"; }
constexpr const char *ReflectedTypeName(TypeTag<Widget>) { return "test::Widget"; }

// Can be called before each test: the static flag of an inline function is one object for the
// whole program, so registration runs once.
inline void RegisterTestTypes() {
	static std::once_flag once;
	std::call_once(once, [] {
		TypeRegistry &registry = GetTypeRegistry();
		RegisterBasicTypes(registry);
		RegisterBasicArrayTypes(registry);
		ReflectClass<Node>(registry).Base<shared_object>().Field("id", &Node::id);
		ReflectClass<Texture>(registry).Base<shared_object>();
		RegisterSharedPtrType<Node>(registry);
		// "Default" is a second name for value 4, which is also named YXZ.
		ReflectEnum<Order>(registry)
		    .Value("ZYX", Order::ZYX)
		    .Value("YZX", Order::YZX)
		    .Value("ZXY", Order::ZXY)
		    .Value("XZY", Order::XZY)
		    .Value("YXZ", Order::YXZ)
		    .Value("XYZ", Order::XYZ)
		    .Value("XY", Order::XY)
		    .Value("Default", Order::YXZ);
		ReflectEnum<Wide>(registry).Value("Small", Wide::Small).Value("Large", Wide::Large);
		// Hint applies to the field added just before it, here name.
		ReflectValue<Widget>(registry)
		    .Field("count", &Widget::count, 3)
		    .Field("weight", &Widget::weight)
		    .Field("name", &Widget::name)
		    .Hint("file")
		    .Field("order", &Widget::order, Order::YXZ)
		    .Field("wide", &Widget::wide)
		    .Field("node", &Widget::node)
		    .Field("numbers", &Widget::numbers)
		    .Property("Enabled", &Widget::GetEnabled, &Widget::SetEnabled, true)
		    .Method("Doubled", &Widget::Doubled);
	});
}

} // namespace vx::test
