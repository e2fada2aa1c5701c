#pragma once

#include "engine/foundation/critical_section.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/signal.h"
#include "engine/foundation/string.h"
#include "engine/reflection/type_value.h"

namespace vx::script {

// A handle to one value living inside a machine. Copies share the value; a handle without an
// implementation is empty.
class Object {
public:
	class Impl : public shared_object {
	public:
		// True when the handle refers to a value of a machine.
		virtual bool IsValid() const = 0;
		// True when that value is the machine's null.
		virtual bool IsNull() const = 0;
	};

	Object() = default;
	explicit Object(Impl *impl) : impl(impl) {}

	Impl *GetImpl() const { return impl.get(); }
	bool IsEmpty() const { return !impl; }
	bool IsValid() const { return impl && impl->IsValid(); }
	bool IsNull() const { return impl && impl->IsNull(); }

private:
	shared_ptr<Impl> impl;
};

// The engine's script virtual machine: compiles and runs code and exchanges values with the engine
// as type values. A machine is not thread-safe: users bracket every use with Lock and Unlock.
// Destroying a machine does not close it; its owner calls Close first.
class VM : public shared_object {
public:
	// A null name gives an empty name.
	explicit VM(const char *name);
	~VM() override;

	// Runs code under the chunk name; the context is readable through GetExecutionContext while the
	// code runs. False when the code does not compile or fails (the error signal has been emitted).
	virtual bool Execute(const char *code, const char *chunk_name = nullptr, void *context = nullptr) = 0;
	virtual bool Open() = 0;
	virtual void Close() = 0;
	virtual const char *GetImplementationName() const;

	virtual Object CreateNull() = 0;
	// A new table describing the machine.
	virtual Object CreateEnvironment() = 0;
	virtual Object CreateTable() = 0;
	virtual Object CreateArray() = 0;

	// The value as a type value; empty for an empty or invalid handle. The type name (may be null)
	// says which engine type an object is wanted as.
	virtual TypeValue GetValue(const Object &object, const char *type_name = nullptr) = 0;
	// The value converted into the machine; an empty handle when it cannot be converted.
	virtual Object CreateValue(const TypeValue &value) = 0;

	virtual Object Get(int index, const Object &table) = 0;
	// A null table means the globals.
	virtual Object Get(const char *name, const Object *table = nullptr) = 0;
	virtual bool Set(int index, const Object &value, const Object &table) = 0;
	virtual bool Set(const char *name, const Object &value, const Object *table = nullptr) = 0;

	// Calls the function with count arguments; the first result replaces *result when given.
	virtual bool Call(const Object &function, int count, const Object *arguments, Object *result = nullptr,
	                  void *context = nullptr) = 0;

	TypeValue GetValue(const char *name, const Object *table = nullptr);
	TypeValue GetValue(int index, const Object &table);
	// False when the value cannot be converted (nothing is stored).
	bool SetValue(const char *name, const TypeValue &value, const Object *table = nullptr);
	bool SetValue(int index, const TypeValue &value, const Object &table);

	void Lock() { lock.lock(); }
	// Takes the lock only when it is free (or already this thread's); false otherwise.
	bool TryLock() { return lock.try_lock(); }
	void Unlock() { lock.unlock(); }

	const char *GetName() const { return name.text(); }
	// The context given to the running Execute or Call.
	void *GetExecutionContext() const { return execution_context; }

	// Emitted on the calling thread with the machine, the error text and the context.
	Signal3<VM &, const char *, void *> error_signal;

protected:
	void SetExecutionContext(void *context) { execution_context = context; }

private:
	string name;
	critical_section lock;
	void *execution_context = nullptr;
};

} // namespace vx::script
