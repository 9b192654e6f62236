// The one boundary between C++ and Python: C++ exceptions thrown by the bodies
// of module functions become Python exceptions.
#include "python/python_internal.h"

#include <new>

void SetPythonErrorFromCurrentException() noexcept
{
    try {
        throw;
    } catch (const PyErrorAlreadySet&) {
        if (!PyErr_Occurred())
            PyErr_SetString(KorvanError(), "Unknown error");
    } catch (const PyException& error) {
        PyErr_SetString(error.type() ? error.type() : KorvanError(), error.what());
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (const std::exception& error) {
        PyErr_SetString(KorvanError(), error.what());
    } catch (...) {
        PyErr_SetString(KorvanError(), "Unexpected C++ exception");
    }
}
