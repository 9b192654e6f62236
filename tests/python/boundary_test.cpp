// Tests of the boundary between C++ and Python: what each C++ failure becomes
// on the Python side. The interpreter runs (interpreter_test.cpp starts it).
#include "python/python.h"
#include "python/python_internal.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>

namespace {

// The type name and message of the pending Python exception, which is cleared.
std::pair<std::string, std::string> TakeException()
{
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    // Fetching clears the pending exception and hands its three references to the caller. The
    // value may not be an exception instance yet, which the normalizing below takes care of.
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    // Ownership is taken only after normalizing, because that call may replace the pointers;
    // owners made earlier would hold outdated ones.
    PyRef ownedType(type), ownedValue(value), ownedTraceback(traceback);
    if (!type)
        return {"", ""};
    PyRef module(PyObject_GetAttrString(type, "__module__"));
    PyRef text(value ? PyObject_Str(value) : nullptr);
    // A class created at run time carries a bare tp_name, so its module is put in front: "error"
    // in module "korvan" becomes "korvan.error". Built-in types such as KeyError stay bare.
    std::string name = reinterpret_cast<PyTypeObject*>(type)->tp_name;
    if (module && PyUnicode_Check(module.get()) && name.find('.') == std::string::npos &&
        TextOf(module.get()) != "builtins")
        name = TextOf(module.get()) + "." + name;
    return {name, text ? TextOf(text.get()) : ""};
}

TEST(PyBoundary, TurnsEachCppFailureIntoAPythonException)
{
    struct Case {
        const char* what;
        std::function<void()> fail;
        const char* type;
        const char* message;
    };
    // Two messages come from Python itself: the text of a KeyError is the repr of its key, hence
    // the inner quotes, and a MemoryError raised without a value has an empty text.
    const Case cases[] = {
        {"PyException", [] { throw PyException("Table index out of bounds"); }, "korvan.error",
         "Table index out of bounds"},
        {"PyException with a type", [] { throw PyException("wrong kind", PyExc_TypeError); },
         "TypeError", "wrong kind"},
        {"error already set",
         [] {
             PyErr_SetString(PyExc_KeyError, "missing");
             throw PyErrorAlreadySet{};
         },
         "KeyError", "'missing'"},
        {"nothing set", [] { throw PyErrorAlreadySet{}; }, "korvan.error", "Unknown error"},
        {"std::exception", [] { throw std::runtime_error("store failure"); }, "korvan.error",
         "store failure"},
        {"std::bad_alloc", [] { throw std::bad_alloc(); }, "MemoryError", ""},
        {"anything else", [] { throw 42; }, "korvan.error", "Unexpected C++ exception"},
    };
    // Held for the whole loop, since raising, fetching and releasing Python objects all need the
    // GIL.
    PyGILStateLocker lock;
    for (const Case& failure : cases) {
        SCOPED_TRACE(failure.what);
        PyObject* result = PyBoundary([&]() -> PyObject* {
            failure.fail();
            // Reached only if the case did not throw; the non-null result then fails the check
            // below.
            return Py_NewRef(Py_None);
        });
        EXPECT_EQ(result, nullptr);
        // Taking the exception also clears it, so the next case starts with none pending.
        EXPECT_EQ(TakeException(), std::make_pair(std::string(failure.type), std::string(failure.message)));
    }
}

TEST(PyBoundary, PassesResultsThrough)
{
    // Declared before the PyRef so that it is destroyed after it: giving up the reference still
    // needs the GIL.
    PyGILStateLocker lock;
    PyRef result(PyBoundary([] { return PyLong_FromLong(7); }));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(PyLong_AsLong(result.get()), 7);
    EXPECT_FALSE(PyErr_Occurred());
}

TEST(PyBoundary, KorvanErrorIsTheModulesException)
{
    PyGILStateLocker lock;
    PyRef module(PyImport_ImportModule("korvan"));
    ASSERT_NE(module, nullptr);
    PyRef error(PyObject_GetAttrString(module.get(), "error"));
    // Compares identity, not names: a script's "except korvan.error" catches C++ failures only if
    // both sides use the same type object.
    EXPECT_EQ(error.get(), KorvanError());
    EXPECT_TRUE(PyType_IsSubtype(reinterpret_cast<PyTypeObject*>(KorvanError()),
                                 reinterpret_cast<PyTypeObject*>(PyExc_Exception)));
}

} // namespace
