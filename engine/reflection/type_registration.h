#pragma once

// Registration helpers, so that a registration reads like a table:
//
//   vx::ReflectValue<Color>(registry)           // "vx::Color", with a factory
//       .Field("r", &Color::r)
//       .Field("a", &Color::a, 1.f);            // with a default (and its comparator)
//   vx::RegisterArrayType<Color>(registry);     // "vx::array<vx::Color>"
//   vx::ReflectClass<core::Light>(registry)     // no factory: made elsewhere
//       .Base<core::Component>()
//       .Property("Model", &core::Light::GetModel, &core::Light::SetModel, core::Light::Point)
//       .Hint("file");                          // applies to the field added last
//   vx::ReflectEnum<math::Axis>(registry)
//       .Value("AxisX", math::AxisX)
//       .Value("AxisY", math::AxisY);
//
// Names come from ReflectedTypeName overloads (type_name.h) unless given.

#include "engine/foundation/array.h"
#include "engine/reflection/array_interface.h"
#include "engine/reflection/class_field.h"
#include "engine/reflection/class_property.h"
#include "engine/reflection/enum_cast.h"
#include "engine/reflection/enum_type_serializer.h"
#include "engine/reflection/shared_ptr_accessor.h"
#include "engine/reflection/type.h"
#include "engine/reflection/type_caster.h"
#include "engine/reflection/type_factory.h"
#include "engine/reflection/type_method.h"
#include "engine/reflection/type_name.h"
#include "engine/reflection/type_registry.h"

#include <type_traits>

namespace vx {

// Gets the type by name and installs the factory of T with T's size.
template <class T> Type *RegisterType(TypeRegistry &registry, const char *name = TypeNameOf<T>()) {
	Type *type = registry.GetType(name);
	type->SetFactory(TypeFactory::Of<T>(type), sizeof(T));
	return type;
}

// Registers the array of T under its name with the array's factory and the container interface
// factory over elements of T's registered type.
template <class T> Type *RegisterArrayType(TypeRegistry &registry, const char *name = TypeNameOf<array<T>>()) {
	Type *type = RegisterType<array<T>>(registry, name);
	type->SetContainerInterfaceFactory(new ArrayInterfaceFactory<T>(registry.GetType(TypeNameOf<T>())));
	return type;
}

// Registers a shared-pointer type (such as "vx::core::sNode") with its factory and the accessor
// that reaches the pointee's type.
template <class T> Type *RegisterSharedPtrType(TypeRegistry &registry, const char *name = TypeNameOf<shared_ptr<T>>()) {
	Type *type = RegisterType<shared_ptr<T>>(registry, name);
	type->SetSharedPtrAccessor(new ConcreteSharedPtrAccessor<T>(registry.GetType(TypeNameOf<T>())));
	return type;
}

// Adds bases, fields, properties and methods of class C to its type, one call per member.
template <class C> class ClassRegistration {
	template <class Getter> using ValueOfGetter = std::remove_cvref_t<std::invoke_result_t<Getter, const C &>>;

public:
	explicit ClassRegistration(Type *type) : type_(type) {}

	Type *GetType() const { return type_; }
	operator Type *() const { return type_; }

	// The single base B, with the caster for the pair.
	template <class B> ClassRegistration &Base(const char *name = TypeNameOf<B>()) {
		type_->SetBase(name, new Type::ConcreteTypeCaster<C, B>());
		return *this;
	}

	// A data member. The field's value type is the registered type of V.
	template <class V> ClassRegistration &Field(const char *name, V C::*member) {
		return Add(name, new ClassField<C, V>(member));
	}
	template <class V>
	ClassRegistration &Field(const char *name, V C::*member, const std::type_identity_t<V> &default_value) {
		return Add(name, new ClassField<C, V>(member), &default_value);
	}

	// A value reached through a getter and setter of C (or of a base of C).
	template <class Getter, class Setter, class V = ValueOfGetter<Getter>>
	ClassRegistration &Property(const char *name, Getter getter, Setter setter) {
		return Add(name, MakeProperty<V>(getter, setter));
	}
	template <class Getter, class Setter, class V = ValueOfGetter<Getter>>
	ClassRegistration &Property(const char *name, Getter getter, Setter setter,
	                            const std::type_identity_t<V> &default_value) {
		return Add(name, MakeProperty<V>(getter, setter), &default_value);
	}

	// A value reached through an accessor object with V Get(const C &) and Set(C &, const V &),
	// such as one cell of a matrix.
	template <class V, class A> ClassRegistration &AccessorProperty(const char *name, A accessor) {
		return Add(name, new ClassProperty<C, V, A>(accessor));
	}
	template <class V, class A>
	ClassRegistration &AccessorProperty(const char *name, A accessor, const std::type_identity_t<V> &default_value) {
		return Add(name, new ClassProperty<C, V, A>(accessor), &default_value);
	}

	// The hint of the field added last (when it was added).
	ClassRegistration &Hint(const char *hint) {
		if (last_ != nullptr)
			last_->SetHint(hint);
		return *this;
	}

	// A constant member function without arguments.
	template <class R> ClassRegistration &Method(const char *name, R (C::*function)() const) {
		type_->AddMethod(name, new ClassConstMethod<C, R>(type_->GetRegistry()->GetType(TypeNameOf<R>()), function));
		return *this;
	}

private:
	template <class V, class Getter, class Setter> static TypeField *MakeProperty(Getter getter, Setter setter) {
		using Access = MemberFunctionAccessor<C, V, Getter, Setter>;
		return new ClassProperty<C, V, Access>(Access{getter, setter});
	}

	template <class V = int>
	ClassRegistration &Add(const char *name, TypeField *field, const V *default_value = nullptr) {
		type_->AddField(name, field);
		// A field whose name was taken has been destroyed: only the one in the type counts.
		last_ = type_->GetField(name) == field ? field : nullptr;
		if (last_ != nullptr && default_value != nullptr)
			last_->SetDefault(*default_value);
		return *this;
	}

	Type *type_;
	TypeField *last_ = nullptr;
};

// A class whose values the registry cannot make (components, systems: made elsewhere).
template <class C> ClassRegistration<C> ReflectClass(TypeRegistry &registry, const char *name = TypeNameOf<C>()) {
	return ClassRegistration<C>(registry.GetType(name));
}

// A value type with its factory and size.
template <class C> ClassRegistration<C> ReflectValue(TypeRegistry &registry, const char *name = TypeNameOf<C>()) {
	return ClassRegistration<C>(RegisterType<C>(registry, name));
}

// Adds value names of enumeration E to its type, one call per name.
template <class E> class EnumRegistration {
public:
	explicit EnumRegistration(Type *type) : type_(type) {}

	Type *GetType() const { return type_; }
	operator Type *() const { return type_; }

	EnumRegistration &Value(const char *name, E value) {
		type_->AddEnumValue(name, ReadEnumStorage<E>(&value));
		return *this;
	}

private:
	Type *type_;
};

// An enumeration with its factory (its storage width), its name serializer and its int cast.
template <class E> EnumRegistration<E> ReflectEnum(TypeRegistry &registry, const char *name = TypeNameOf<E>()) {
	Type *type = RegisterType<E>(registry, name);
	type->SetSerializer(new EnumTypeSerializer<E>(&registry));
	type->SetEnumCast(new ConcreteEnumCast<E>(type));
	return EnumRegistration<E>(type);
}

} // namespace vx
