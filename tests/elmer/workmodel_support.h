// Hand-built FE work models for the Elmer file tests: nodes, shells and beams
// appended to the record's tables, and the run directory's files written and
// read back whole.
#pragma once

#include "elmer/elmer.h"

#include <fstream>
#include <sstream>
#include <string>

namespace workmodel_test {

inline Array*& Table(Array*& table, int kind)
{
    if (table == nullptr)
        table = CreateArray(0, kind);
    return table;
}

inline int AddNode(FeWorkModel& m, double x, double y, double z)
{
    const int index = m.nodeX != nullptr ? m.nodeX->count : 0;
    SetDoubleArrayElem(index, Table(m.nodeX, SK_DBL_TBL), x);
    SetDoubleArrayElem(index, Table(m.nodeY, SK_DBL_TBL), y);
    SetDoubleArrayElem(index, Table(m.nodeZ, SK_DBL_TBL), z);
    m.nodeCount = index + 1;
    return index;
}

// An element of the type with up to four nodes (-1 .. -2 allowed for beams)
// and its laminate or body index; returns its index.
inline int AddElement(FeWorkModel& m, int type, int body, int n1, int n2, int n3 = 0, int n4 = 0, int flags = 0)
{
    const int index = m.elemType != nullptr ? m.elemType->count : 0;
    SetIntArrayElem(index, Table(m.elemType, SK_INT_TBL), type);
    SetIntArrayElem(index, Table(m.elemId, SK_INT_TBL), index);
    SetIntArrayElem(index, Table(m.elemNodeCount, SK_INT_TBL), type == 1 ? 4 : 2);
    SetIntArrayElem(index, Table(m.elemLaminate, SK_INT_TBL), body);
    SetIntArrayElem(index, Table(m.elemFlags, SK_INT_TBL), flags);
    const int nodes[] = {n1, n2, n3, n4};
    Array** corners[] = {&m.elemN1, &m.elemN2, &m.elemN3, &m.elemN4};
    for (int k = 0; k < 4; ++k)
        SetIntArrayElem(index, Table(*corners[k], SK_INT_TBL), nodes[k]);
    switch (type) {
    case 1: ++m.shellElementCount; break;
    case 2: ++m.stiffenerBeamElementCount; break;
    case 7: ++m.endBeamElementCount; break;
    case 8: ++m.linkElementCount; break;
    default: break;
    }
    return index;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace workmodel_test
