// The Korvan solver's reader: the solver input's bodies, materials, boundary
// conditions and eigenvalue count, the mesh files and the binary side files of
// the folder mesh, checked as they are read.
#include "elmer/standin/standin_internal.h"
#include "elmer/elmer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

namespace {

// Taking each character as unsigned char matters: std::tolower is undefined for negative values,
// which a plain char can hold for bytes above 127.
std::string Lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Carriage returns are stripped along with blanks and tabs, so lines with Windows endings compare
// equal to plain ones.
std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    // Text of blanks alone must leave here, because substr with npos as its start throws.
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// One section of the solver input: its name ("body", "material",
// "boundary condition", ...) and number, and its "key = value" settings with
// the keys lower-cased.
struct SifSection {
    std::string name;
    int number = 0;
    std::map<std::string, std::string> settings;
};

// Walks the text line by line with one bit of state: while no section is open, the next non-empty
// line is a header; after that, lines are settings until a lone "end". Sections stay in file
// order, and the same name may occur many times.
std::vector<SifSection> ParseSif(const std::string& text)
{
    std::vector<SifSection> sections;
    std::istringstream lines(text);
    bool open = false;
    for (std::string raw; std::getline(lines, raw);) {
        // The comment is cut before trimming, so a line holding only a comment counts as empty and
        // cannot be taken for a section header.
        const size_t comment = raw.find('!');
        const std::string line = Trimmed(comment == std::string::npos ? raw : raw.substr(0, comment));
        if (line.empty())
            continue;
        if (Lowered(line) == "end") {
            open = false;
            continue;
        }
        if (!open) {
            SifSection section;
            std::string words = Lowered(line);
            // The first digit splits the header: "Boundary Condition 3" gives the name "boundary
            // condition" and the number 3. Without a digit the whole line is the name and the
            // number is 0.
            const size_t digit = words.find_first_of("0123456789");
            section.name = Trimmed(words.substr(0, digit));
            section.number = digit == std::string::npos ? 0 : std::atoi(words.c_str() + digit);
            sections.push_back(section);
            open = true;
            continue;
        }
        // The split is at the first equals sign, so a value may contain further ones. Keys are
        // lower-cased for lookup while values keep their case; a repeated key keeps the last
        // value, and a line without an equals sign is ignored.
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            sections.back().settings[Lowered(Trimmed(line.substr(0, equals)))] = Trimmed(line.substr(equals + 1));
    }
    return sections;
}

// The values after a type word ("Integer 1 2", "Real 0.5", "String composite").
std::vector<std::string> ValueWords(const std::string& value)
{
    std::istringstream words(value);
    std::vector<std::string> out;
    for (std::string word; words >> word;)
        out.push_back(word);
    // Only a leading type word is dropped, so "Real 0.5" and a bare "0.5" both give the single
    // word "0.5". Empty text gives an empty list, which callers have to handle.
    if (!out.empty()) {
        const std::string type = Lowered(out.front());
        if (type == "integer" || type == "real" || type == "string" || type == "logical")
            out.erase(out.begin());
    }
    return out;
}

// Fails only when the file cannot be opened. An empty or short file still returns true, so callers
// compare the size with what they need before decoding. The buffer's earlier contents are
// replaced.
bool ReadBinary(const std::string& path, std::vector<char>& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

// Copies the eight bytes instead of casting the pointer, since the offset need not be aligned for
// a double. There is no range check here: the caller must already know that offset + 8 fits.
double DoubleAt(const std::vector<char>& bytes, size_t offset)
{
    double value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// The materials of the bodies: kind and record index among the materials of
// the same kind (in material number order).
struct BodyMaterial {
    StandinElementKind kind;
    int record;
};

// Works in two passes so that record indices follow the material numbers and not the order of the
// text. With materials 5 and 2 of type boundbm and 3 composite, material 2 becomes link 0, 5
// becomes link 1 and 3 becomes shell 0. ReadSideFiles relies on this order and on the three counts
// when it walks the binary records.
std::string ReadBodies(const std::vector<SifSection>& sif, std::map<int, BodyMaterial>& bodies, int& shellCount,
                       int& linkCount, int& beamCount)
{
    std::map<int, std::string> materialTypes;
    for (const SifSection& section : sif)
        if (section.name == "material") {
            const auto type = section.settings.find("material type");
            const std::vector<std::string> words =
                ValueWords(type == section.settings.end() ? std::string() : type->second);
            // A material without a type is kept with empty text, so that the loop below refuses it
            // instead of skipping it.
            materialTypes[section.number] = words.empty() ? std::string() : Lowered(words.front());
        }
    std::map<int, BodyMaterial> byMaterial;
    shellCount = linkCount = beamCount = 0;
    for (const auto& [number, type] : materialTypes) {
        if (type == "composite")
            byMaterial[number] = {STANDIN_SHELL, shellCount++};
        else if (type == "boundbm")
            byMaterial[number] = {STANDIN_LINK, linkCount++};
        else if (type == "beam3d")
            byMaterial[number] = {STANDIN_BEAM, beamCount++};
        else
            return "a material of type \"" + type + "\"";
    }
    for (const SifSection& section : sif)
        if (section.name == "body") {
            const auto material = section.settings.find("material");
            // A body that names no material gets number 0, which is refused like any other number
            // that has no material section.
            const int number = material == section.settings.end() ? 0 : std::atoi(material->second.c_str());
            const auto found = byMaterial.find(number);
            if (found == byMaterial.end())
                return "a body without material";
            bodies[section.number] = found->second;
        }
    return std::string();
}

// Stores coordinates in file order and records in `index` where each mesh number landed, so
// numbers may have gaps or come in any order. Everything that names nodes by mesh number goes
// through this map afterwards.
std::string ReadNodes(StandinModel& model, std::map<int, int>& index)
{
    std::ifstream file("mesh/mesh.nodes");
    if (!file)
        return "a run without mesh nodes";
    for (std::string line; std::getline(file, line);) {
        if (Trimmed(line).empty())
            continue;
        std::istringstream words(line);
        int number = 0, partition = 0;
        std::array<double, 3> x{};
        // A short line and a repeated node number get the same refusal; a repeat would otherwise
        // redirect the number to a second set of coordinates.
        if (!(words >> number >> partition >> x[0] >> x[1] >> x[2]) || index.count(number))
            return "a mesh node line \"" + Trimmed(line) + "\"";
        // The size is taken before the push, so it is the position the new node is about to get.
        index[number] = static_cast<int>(model.nodes.size());
        model.nodes.push_back(x);
    }
    return model.nodes.empty() ? "a mesh without nodes" : std::string();
}

std::string ReadElements(StandinModel& model, const std::map<int, int>& nodeIndex,
                         const std::map<int, BodyMaterial>& bodies)
{
    std::ifstream file("mesh/mesh.elements");
    if (!file)
        return "a run without mesh elements";
    for (std::string line; std::getline(file, line);) {
        if (Trimmed(line).empty())
            continue;
        std::istringstream words(line);
        int number = 0, body = 0, type = 0;
        if (!(words >> number >> body >> type))
            return "a mesh element line \"" + Trimmed(line) + "\"";
        // The last two digits of the type are its node count, used below as type % 100: 404 gives
        // 4 and 202 gives 2. Admitting just these two keeps the count within the four slots of
        // e.nodes.
        if (type != 404 && type != 202)
            return "an element of type " + std::to_string(type);
        const auto material = bodies.find(body);
        if (material == bodies.end())
            return "an element of body " + std::to_string(body) + " without body section";
        StandinElement e;
        e.number = number;
        e.kind = material->second.kind;
        e.section = material->second.record;
        // Both comparisons must agree: four-node elements belong to composite bodies and two-node
        // elements to link or beam bodies. A 202 element in a composite body gives false against
        // true and is refused.
        if ((type == 404) != (e.kind == STANDIN_SHELL))
            return "an element of type " + std::to_string(type) + " in a body of another kind";
        const int count = type % 100;
        for (int k = 0; k < count; ++k) {
            int node = 0;
            // A failed read is turned into the "not found" result, so a line with too few nodes
            // and one naming an unknown node end in the same refusal.
            const auto found = (words >> node) ? nodeIndex.find(node) : nodeIndex.end();
            if (found == nodeIndex.end())
                return "a mesh element line \"" + Trimmed(line) + "\"";
            e.nodes[k] = found->second;
        }
        model.elements.push_back(e);
    }
    return model.elements.empty() ? "a mesh without elements" : std::string();
}

// The link and beam orientation blocks of mesh.elements.data: "Element: n",
// then "b3d-mtrans33: <nine reals>".
std::string ReadLinkAxes(StandinModel& model)
{
    // The map points into model.elements, so that vector must not grow or be reordered while this
    // function runs.
    std::map<int, StandinElement*> links;
    for (StandinElement& e : model.elements)
        if (e.kind != STANDIN_SHELL)
            links[e.number] = &e;
    // A model of shells alone needs no orientations, so the file is not even opened for it.
    if (links.empty())
        return std::string();
    // A file that cannot be opened needs no check of its own: no line is read, `found` stays 0 and
    // the final comparison refuses the run.
    std::ifstream file("mesh/mesh.elements.data");
    StandinElement* current = nullptr;
    size_t found = 0;
    for (std::string line; std::getline(file, line);) {
        const std::string text = Trimmed(line);
        if (text.rfind("Element:", 0) == 0) {
            const auto link = links.find(std::atoi(text.c_str() + 8));
            // Meeting an element that is not a link or beam clears the target, so that an
            // orientation line under it cannot land on the previous link.
            current = link == links.end() ? nullptr : link->second;
        } else if (current != nullptr && text.rfind("b3d-mtrans33:", 0) == 0) {
            std::istringstream words(text.substr(13));
            for (double& value : current->axes)
                if (!(words >> value))
                    return "a beam orientation \"" + text + "\"";
            ++found;
            // Clearing the target makes further orientation lines under the same element header
            // ignored, and they are not counted.
            current = nullptr;
        }
    }
    return found == links.size() ? std::string() : "a beam without orientation";
}

// Needs the nodes and elements in place, since it sizes the loads by the nodes and measures the
// beams. The analysis kind decides which extra checks apply and the sign of the loads.
std::string ReadSideFiles(StandinModel& model, int shellCount, int linkCount, int beamCount, int kind)
{
    std::vector<char> bytes;
    // A laminate record is 36 doubles, 288 bytes: A in values 0 to 8, B in 9 to 17, D in 18 to 26,
    // the shear terms from 27, then the thickness at 33.
    const size_t shellRecord = 36 * sizeof(double);
    if (shellCount > 0) {
        if (!ReadBinary("mesh/kvtoelmm.bin", bytes) || bytes.size() < shellRecord * shellCount)
            return "a run without the laminate stiffness of every composite body";
        for (int i = 0; i < shellCount; ++i) {
            StandinShellSection s;
            const size_t base = shellRecord * i;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) {
                    const double A = DoubleAt(bytes, base + 8 * (3 * r + c));
                    const double B = DoubleAt(bytes, base + 8 * (9 + 3 * r + c));
                    const double D = DoubleAt(bytes, base + 8 * (18 + 3 * r + c));
                    // A and D fill the diagonal 3 x 3 blocks and B both coupling blocks. For r =
                    // 1, c = 2, A goes to entry 10, B to entries 13 and 34, and D to entry 37.
                    s.D[8 * r + c] = A;
                    s.D[8 * r + c + 3] = B;
                    s.D[8 * (r + 3) + c] = B;
                    s.D[8 * (r + 3) + c + 3] = D;
                }
            // The file's shear terms are 55 (xz), 45, 45, 44 (yz); the strain
            // order here is (gyz, gxz).
            const double S55 = DoubleAt(bytes, base + 8 * 27), S45 = DoubleAt(bytes, base + 8 * 28);
            const double S44 = DoubleAt(bytes, base + 8 * 30);
            s.D[8 * 6 + 6] = S44;
            s.D[8 * 6 + 7] = S45;
            s.D[8 * 7 + 6] = S45;
            s.D[8 * 7 + 7] = S55;
            // The thickness has to be set first, because the areal mass is value 32 multiplied by
            // it.
            s.thickness = DoubleAt(bytes, base + 8 * 33);
            s.areaMass = DoubleAt(bytes, base + 8 * 32) * s.thickness;
            for (double value : s.D)
                if (!std::isfinite(value))
                    return "a laminate stiffness that is not a number";
            // Written as "not greater than" so that a NaN would fail too. The entries tested are
            // the first membrane and first bending diagonal terms and both shear diagonals.
            if (!(s.D[0] > 0.0) || !(s.D[8 * 3 + 3] > 0.0) || !(S44 > 0.0) || !(S55 > 0.0))
                return "a laminate without stiffness";
            if (kind == SIF_FREQUENCIES && !(s.areaMass > 0.0))
                return "a natural frequency analysis of a laminate without mass";
            model.shells.push_back(s);
        }
    }
    if (linkCount > 0) {
        const size_t linkRecord = 144 * sizeof(double);
        if (!ReadBinary("mesh/boundbmk.bin", bytes) || bytes.size() < linkRecord * linkCount)
            return "a run without the stiffness of every end beam group";
        for (int i = 0; i < linkCount; ++i) {
            std::array<double, 144> K{};
            // Clamping turns an infinite entry into 1e200, so that multiplying it by the axes in
            // StandinLinkStiffness does not produce NaN from infinity times zero.
            for (int k = 0; k < 144; ++k)
                K[k] = std::min(std::max(DoubleAt(bytes, linkRecord * i + 8 * k), -1e200), 1e200);
            model.links.push_back(K);
        }
    }
    if (beamCount > 0) {
        // The section values of each beam3d material follow the link records.
        const size_t record = 144 * sizeof(double);
        if (kind == SIF_BUCKLING)
            return "a buckling analysis with stiffener beams";
        // The file is read again because the buffer may hold the laminate file when there are no
        // links. The size must cover the link records as well, as they come first.
        if (!ReadBinary("mesh/boundbmk.bin", bytes) || bytes.size() < record * (linkCount + beamCount))
            return "a run without the section of every stiffener beam";
        for (int i = 0; i < beamCount; ++i) {
            std::array<double, 14> values{};
            // Beam records keep the full 144-double stride although 14 values are used. With two
            // links, beam 0 starts at byte 2304. Slot 11 is later replaced by each element's own
            // length in BeamLocalMatrix.
            for (int k = 0; k < 14; ++k)
                values[k] = DoubleAt(bytes, record * (linkCount + i) + 8 * k);
            // These slots are tested before the general finite check, so a NaN or infinity in one
            // of them is reported as missing stiffness.
            for (int slot : {1, 2, 3, 6})
                if (!(values[slot] > 0.0 && values[slot] < 1e200))
                    return "a stiffener beam section without stiffness";
            for (double value : values)
                if (!std::isfinite(value))
                    return "a stiffener beam section that is not a number";
            if (kind == SIF_FREQUENCIES && !(values[12] >= 0.0 && values[0] > 0.0))
                return "a natural frequency analysis of a stiffener beam without mass";
            model.beams.push_back(values);
        }
        for (const StandinElement& e : model.elements)
            if (e.kind == STANDIN_BEAM && !(StandinBeamLength(model, e) > 0.0))
                return "a stiffener beam of length 0";
    }
    // Every node starts with zero loads, and the load file is optional: without it the model
    // simply carries none.
    model.loads.assign(model.nodes.size(), {});
    if (ReadBinary("mesh/kvpointld.bin", bytes)) {
        const size_t record = 80;
        // A buckling run's loads come with their sign turned.
        const double sign = kind == SIF_BUCKLING ? -1.0 : 1.0;
        // Each 80-byte record has the node number in its first four bytes and six doubles from
        // byte 32 to its end. Trailing bytes that do not fill a record are ignored.
        for (size_t offset = 0; offset + record <= bytes.size(); offset += record) {
            int32_t number;
            std::memcpy(&number, bytes.data() + offset, sizeof number);
            // The number is a position in model.nodes counted from 1, not a mesh number looked up
            // in the node map: 1 reaches loads[0].
            if (number < 1 || number > static_cast<int32_t>(model.nodes.size()))
                return "a point load on node " + std::to_string(number);
            for (int k = 0; k < 6; ++k) {
                const double value = DoubleAt(bytes, offset + 32 + 8 * k);
                if (!std::isfinite(value))
                    return "a point load that is not a number";
                // Loads are added, so several records on one node sum up.
                model.loads[number - 1][k] += sign * value;
            }
        }
    }
    return std::string();
}

// Boundary elements: number, boundary, two parents, type, nodes.
std::string ReadBoundaries(StandinModel& model, const std::map<int, int>& nodeIndex,
                           const std::vector<SifSection>& sif)
{
    // Collects the node indices of each boundary number. A node shared by neighbouring boundary
    // elements appears more than once, which is harmless because the same value is just written
    // again.
    std::map<int, std::vector<int>> boundaryNodes;
    std::ifstream file("mesh/mesh.boundary");
    for (std::string line; std::getline(file, line);) {
        if (Trimmed(line).empty())
            continue;
        std::istringstream words(line);
        int number = 0, boundary = 0, parent1 = 0, parent2 = 0, type = 0;
        if (!(words >> number >> boundary >> parent1 >> parent2 >> type) || type < 101 || type > 404)
            return "a boundary element line \"" + Trimmed(line) + "\"";
        for (int k = 0; k < type % 100; ++k) {
            int node = 0;
            const auto found = (words >> node) ? nodeIndex.find(node) : nodeIndex.end();
            if (found == nodeIndex.end())
                return "a boundary element line \"" + Trimmed(line) + "\"";
            boundaryNodes[boundary].push_back(found->second);
        }
    }
    // NaN marks a free component because 0 is a genuine held value. Test it with std::isnan, since
    // NaN compares unequal even to itself.
    model.prescribed.assign(6 * model.nodes.size(), std::numeric_limits<double>::quiet_NaN());
    for (const SifSection& section : sif) {
        if (section.name != "boundary condition")
            continue;
        // Targets need a pass of their own: the settings are sorted by key, so the "deflection"
        // keys come before "target boundaries".
        std::vector<int> targets;
        // Matching the prefix also accepts keys that carry a size, such as "target boundaries(2)".
        for (const auto& [key, value] : section.settings)
            if (key.rfind("target boundaries", 0) == 0)
                for (const std::string& word : ValueWords(value))
                    targets.push_back(std::atoi(word.c_str()));
        for (const auto& [key, value] : section.settings) {
            if (key.rfind("deflection ", 0) != 0)
                continue;
            // The prefix with its blank is 11 characters long, so "deflection 3" yields 3.
            const int dof = std::atoi(key.c_str() + 11);
            const std::vector<std::string> words = ValueWords(value);
            const double held = words.empty() ? 0.0 : std::strtod(words.front().c_str(), nullptr);
            if (dof < 1 || dof > 6 || !std::isfinite(held))
                return "a boundary condition \"" + key + " = " + value + "\"";
            for (int boundary : targets)
                for (int node : boundaryNodes[boundary])
                    model.prescribed[6 * node + dof - 1] = held;
        }
    }
    return std::string();
}

} // namespace

// Expects a freshly constructed model, because nodes, elements and sections are appended without
// clearing what is there.
std::string ReadStandinModel(const std::string& sifText, int kind, StandinModel& model)
{
    const std::vector<SifSection> sif = ParseSif(sifText);
    for (const SifSection& section : sif)
        if (section.name == "solver") {
            const auto count = section.settings.find("eigen system values");
            // Without this setting the model keeps its default count; a value that reads as zero
            // or less becomes 1.
            if (count != section.settings.end())
                model.eigenCount = std::max(1, std::atoi(count->second.c_str()));
        }
    std::map<int, BodyMaterial> bodies;
    int shellCount = 0, linkCount = 0, beamCount = 0;
    std::map<int, int> nodeIndex;
    std::string what = ReadBodies(sif, bodies, shellCount, linkCount, beamCount);
    // Each step runs only while no refusal has been recorded. This keeps the first reason as the
    // answer and stops later steps from using node maps, bodies or counts that were left
    // incomplete.
    if (what.empty())
        what = ReadNodes(model, nodeIndex);
    if (what.empty())
        what = ReadElements(model, nodeIndex, bodies);
    if (what.empty())
        what = ReadLinkAxes(model);
    if (what.empty())
        what = ReadSideFiles(model, shellCount, linkCount, beamCount, kind);
    if (what.empty())
        what = ReadBoundaries(model, nodeIndex, sif);
    return what;
}
