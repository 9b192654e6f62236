// Shared helpers of the store tests: a fixture that builds and frees the store
// with a capturing diagnostic hook, and direct access to item variables by
// their place (the typed accessors are not used here).
#pragma once

#include "store/store.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Every message handed to the diagnostic hook while CaptureDiagnostics runs.
inline std::vector<std::string> CapturedDiagnostics;

inline void CaptureDiagnostics(void*, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    CapturedDiagnostics.emplace_back(text);
}

inline bool Captured(const std::string& text)
{
    for (const std::string& message : CapturedDiagnostics)
        if (message == text)
            return true;
    return false;
}

// The value of a variable inside an item, at its place.
template <typename T>
T& At(Handle item, int var)
{
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(item) + GetVarOffset(var));
}

inline const char* Text(Handle item, int var)
{
    return At<char*>(item, var);
}

inline void SetText(Handle item, int var, const char* text)
{
    char*& slot = At<char*>(item, var);
    free(slot);
    slot = text != nullptr ? strdup(text) : nullptr;
}

inline Array* Table(Handle item, int var)
{
    return &At<Array>(item, var);
}

inline std::vector<Handle> Children(Handle item)
{
    std::vector<Handle> children;
    for (Handle child = FirstChild(item); child != nullptr; child = child->next)
        children.push_back(child);
    return children;
}

inline std::vector<Handle> ListedCases()
{
    std::vector<Handle> cases;
    for (Handle item = CaseList; item != nullptr; item = item->next)
        cases.push_back(item);
    return cases;
}

// Builds the store with the capturing hook installed; frees it afterwards.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedHook = StoreDiagnosticHook;
        StoreDiagnosticHook = CaptureDiagnostics;
        ASSERT_EQ(InitStore(), 0);
        CapturedDiagnostics.clear();
    }

    void TearDown() override
    {
        FreeStore();
        StoreDiagnosticHook = savedHook;
        CapturedDiagnostics.clear();
    }

    // Creates an item of the type where the store expects it and names it.
    static Handle Create(int type, const char* name = nullptr, int nameVar = -1)
    {
        Handle item = CreateStoreItem(type);
        if (item != nullptr && name != nullptr)
            SetText(item, nameVar, name);
        return item;
    }

private:
    DiagnosticHookFn savedHook = nullptr;
};
