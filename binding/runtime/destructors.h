#pragma once

// Destructors of class records, shared by whole families of classes. Each takes the object
// pointer of its class's own type.

#include "engine/foundation/shared_object.h"

namespace vx::binding {

// Plain value classes.
template <class T> void DeleteValue(void *object) { delete static_cast<T *>(object); }

// Polymorphic classes that are not shared objects: the virtual destructor runs.
template <class T> void DeleteVirtual(void *object) {
	static_assert(std::has_virtual_destructor_v<T>);
	delete static_cast<T *>(object);
}

// Shared objects: drops the box's reference; the last one deletes through delete_shared.
template <class T> void ReleaseSharedObject(void *object) {
	static_assert(std::is_base_of_v<shared_object, T>);
	static_cast<T *>(object)->remove_ref();
}

// Fixed arrays and classes of their shape (a count and one data buffer): the buffer is freed
// first, then the object.
template <class T>
requires requires(T &array) { array.resize(0u); }
void DeleteArray(void *object) {
	auto *array = static_cast<T *>(object);
	array->resize(0);
	delete array;
}

// Lists: every element is removed (a list of shared objects releases each one), the storage is
// freed, then the list itself.
template <class T>
requires requires(T &list) { list.clear(true); }
void DeleteList(void *object) {
	auto *list = static_cast<T *>(object);
	list->clear(true);
	delete list;
}

// A heap cell holding one shared pointer: how shared pointers returned by value are boxed.
template <class T> struct SharedPtrHolder { shared_ptr<T> pointer; };

template <class T> void DeleteSharedPtrBox(void *holder) { delete static_cast<SharedPtrHolder<T> *>(holder); }

} // namespace vx::binding
