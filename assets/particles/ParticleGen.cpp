// Particle generator: writes every particle definition of the catalogue (particles.txt) as an XML property
// list, and the small white pictures the particles draw (tinted by the particle colours), into the resource
// folder.   sl_particlegen <catalogue> <output folder>
//
// Self-removal: a burst (a system that runs once, such as the button burst or the completion sparkle) has a
// duration of its own and the key "autoRemoveOnFinish" set to <true/>; the engine's particle loader reads
// that key and takes the system out of the scene once its duration has run out and its last particle has
// died. Endless systems (duration -1) follow a tool under the finger and live as long as their tool.
//
// Every file is written to a temporary name and renamed, so a failed run never leaves a half-made file.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Thrown for a bad catalogue line, a definition that breaks a rule or a picture or list that can't
// be written; main catches it as std::exception, prints the text and returns 1.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------- definitions

struct Rgba {
    double r, g, b, a;
};

// One particle system; the field names follow the property-list keys they are written to.
struct Def {
    // The table in definitions() names just the fields it changes, so the values here are what the
    // others are written with. Its designated initialisers must follow the order of these
    // declarations, so moving a field here means moving it in the table too.
    int emitterType = 0;   // 0 gravity, 1 radial
    double duration = -1;  // seconds; -1 endless
    int maxParticles = 50;
    double emissionRate = 0;  // per second; 0: maxParticles / particleLifespan
    double particleLifespan = 1, particleLifespanVariance = 0;
    double angle = 90, angleVariance = 0;  // degrees, counter-clockwise from +x
    double speed = 0, speedVariance = 0;
    double gravityx = 0, gravityy = 0;
    double radialAcceleration = 0, radialAccelVariance = 0;
    double tangentialAcceleration = 0, tangentialAccelVariance = 0;
    double startParticleSize = 20, startParticleSizeVariance = 0;
    // Only -1 has the special meaning: a 0, as in Pin_Part.plist, is a real size that shrinks the
    // particle to nothing.
    double finishParticleSize = -1, finishParticleSizeVariance = 0;  // -1: keeps its start size
    double rotationStart = 0, rotationStartVariance = 0, rotationEnd = 0, rotationEndVariance = 0;
    Rgba startColor{1, 1, 1, 1}, startColorVariance{0, 0, 0, 0};
    Rgba finishColor{1, 1, 1, 0}, finishColorVariance{0, 0, 0, 0};
    double sourcePositionVariancex = 0, sourcePositionVariancey = 0;
    double maxRadius = 0, maxRadiusVariance = 0, minRadius = 0, minRadiusVariance = 0;
    double rotatePerSecond = 0, rotatePerSecondVariance = 0;
    int blendFuncSource = 770, blendFuncDestination = 771;  // straight alpha; 770 / 1 glows (additive)
};

constexpr int kAdditive = 1;

// What each definition looks like, by file name.
const std::map<std::string, Def>& definitions() {
    // Built on the first call and kept until exit, so references into it stay valid. The key is
    // both the name the catalogue uses and the name of the written file. The caps fit the rates:
    // Button_Part emits 300 per second for 0.12 s, 36 in all, its maxParticles, and Clear_Part 400
    // * 0.35 = 140. For an endless system count rate times lifespan: Spray_Part has about 70 *
    // 0.55 = 38.5 alive at a time, under its 60.
    static const std::map<std::string, Def> defs = {
        // A quick burst of bright stars from a pressed button, falling away.
        {"Button_Part.plist",
         {.duration = 0.12,
          .maxParticles = 36,
          .emissionRate = 300,
          .particleLifespan = 0.6,
          .particleLifespanVariance = 0.2,
          .angleVariance = 180,
          .speed = 260,
          .speedVariance = 80,
          .gravityy = -350,
          .startParticleSize = 30,
          .startParticleSizeVariance = 10,
          .finishParticleSize = 6,
          .rotationEnd = 0,
          .rotationEndVariance = 270,
          .startColor = {1, 0.85, 0.4, 1},
          .startColorVariance = {0, 0.15, 0.4, 0},
          .finishColor = {1, 0.6, 0.8, 0},
          .blendFuncDestination = kAdditive}},
        // The completion sparkle: a wide shower of coloured stars.
        {"Clear_Part.plist",
         {.duration = 0.35,
          .maxParticles = 140,
          .emissionRate = 400,
          .particleLifespan = 1.3,
          .particleLifespanVariance = 0.4,
          .angleVariance = 180,
          .speed = 380,
          .speedVariance = 160,
          .gravityy = -220,
          .startParticleSize = 44,
          .startParticleSizeVariance = 16,
          .finishParticleSize = 10,
          .finishParticleSizeVariance = 4,
          .rotationStartVariance = 180,
          .rotationEnd = 360,
          .rotationEndVariance = 180,
          .startColor = {1, 0.75, 0.5, 1},
          .startColorVariance = {0, 0.25, 0.5, 0},
          .finishColor = {1, 1, 1, 0},
          .sourcePositionVariancex = 60,
          .sourcePositionVariancey = 60,
          .blendFuncDestination = kAdditive}},
        // The thank-you: pink hearts floating up and swaying, for two seconds.
        {"Heart_Part.plist",
         {.duration = 2.0,
          .maxParticles = 40,
          .emissionRate = 18,
          .particleLifespan = 2.0,
          .particleLifespanVariance = 0.5,
          .angleVariance = 35,
          .speed = 120,
          .speedVariance = 40,
          .gravityy = 30,
          .tangentialAccelVariance = 40,
          .startParticleSize = 42,
          .startParticleSizeVariance = 14,
          .finishParticleSize = 56,
          .finishParticleSizeVariance = 10,
          .rotationStart = -15,
          .rotationStartVariance = 15,
          .rotationEnd = 15,
          .rotationEndVariance = 15,
          .startColor = {1, 0.4, 0.6, 1},
          .startColorVariance = {0, 0.2, 0.2, 0},
          .finishColor = {1, 0.55, 0.7, 0},
          .sourcePositionVariancex = 80,
          .sourcePositionVariancey = 20}},
        // Spray mist from the nozzle, going left and a little down, spreading as it goes.
        {"Spray_Part.plist",
         {.maxParticles = 60,
          .emissionRate = 70,
          .particleLifespan = 0.55,
          .particleLifespanVariance = 0.15,
          .angle = 200,
          .angleVariance = 14,
          .speed = 230,
          .speedVariance = 60,
          .gravityy = -120,
          .startParticleSize = 12,
          .startParticleSizeVariance = 5,
          .finishParticleSize = 30,
          .finishParticleSizeVariance = 8,
          .rotationStartVariance = 40,
          .startColor = {0.75, 0.9, 1, 0.8},
          .startColorVariance = {0.1, 0.05, 0, 0.1},
          .finishColor = {0.9, 0.97, 1, 0}}},
        // Steam rising from the iron's sole, puffing wider and fading.
        {"Iron_Part.plist",
         {.maxParticles = 50,
          .emissionRate = 32,
          .particleLifespan = 1.3,
          .particleLifespanVariance = 0.3,
          .angleVariance = 22,
          .speed = 70,
          .speedVariance = 25,
          .gravityy = 25,
          .startParticleSize = 22,
          .startParticleSizeVariance = 8,
          .finishParticleSize = 70,
          .finishParticleSizeVariance = 12,
          .startColor = {1, 1, 1, 0.55},
          .startColorVariance = {0, 0, 0, 0.1},
          .finishColor = {1, 1, 1, 0},
          .sourcePositionVariancex = 25,
          .sourcePositionVariancey = 5}},
        // Glitter from the pen's tip: tiny twinkling stars of every colour, drifting down.
        {"Pen_Part.plist",
         {.maxParticles = 40,
          .emissionRate = 45,
          .particleLifespan = 0.7,
          .particleLifespanVariance = 0.2,
          .angleVariance = 180,
          .speed = 45,
          .speedVariance = 20,
          .gravityy = -90,
          .startParticleSize = 16,
          .startParticleSizeVariance = 6,
          .finishParticleSize = 3,
          .rotationStartVariance = 180,
          .rotationEnd = 0,
          .rotationEndVariance = 360,
          .startColor = {0.8, 0.7, 0.8, 1},
          .startColorVariance = {0.2, 0.3, 0.2, 0},
          .finishColor = {1, 1, 1, 0},
          .sourcePositionVariancex = 4,
          .sourcePositionVariancey = 4,
          .blendFuncDestination = kAdditive}},
        // A small golden twinkle round a pin's point (and the sewing needle).
        {"Pin_Part.plist",
         {.maxParticles = 20,
          .emissionRate = 26,
          .particleLifespan = 0.5,
          .particleLifespanVariance = 0.2,
          .angleVariance = 180,
          .speed = 30,
          .speedVariance = 15,
          .startParticleSize = 18,
          .startParticleSizeVariance = 8,
          .finishParticleSize = 0,
          .rotationEnd = 90,
          .rotationEndVariance = 90,
          .startColor = {1, 0.95, 0.6, 1},
          .startColorVariance = {0, 0.05, 0.2, 0},
          .finishColor = {1, 1, 0.8, 0},
          .sourcePositionVariancex = 6,
          .sourcePositionVariancey = 6,
          .blendFuncDestination = kAdditive}},
        // Snips of cloth flying off the scissors' blades, tumbling down.
        {"Cut_Part.plist",
         {.maxParticles = 20,
          .emissionRate = 18,
          .particleLifespan = 0.8,
          .particleLifespanVariance = 0.2,
          .angleVariance = 60,
          .speed = 110,
          .speedVariance = 40,
          .gravityy = -420,
          .startParticleSize = 18,
          .startParticleSizeVariance = 6,
          .finishParticleSize = 12,
          .rotationStartVariance = 180,
          .rotationEnd = 0,
          .rotationEndVariance = 540,
          .startColor = {0.95, 0.9, 0.95, 1},
          .startColorVariance = {0.05, 0.1, 0.05, 0},
          .finishColor = {1, 1, 1, 0},
          .sourcePositionVariancex = 8,
          .sourcePositionVariancey = 4}},
    };
    return defs;
}

// Builds the whole document in memory, so writeFile() gets finished text. The picture name goes in
// unescaped; main passes only names that painters() knows, and none of those holds a character XML
// reserves.
std::string propertyList(const Def& d, const std::string& texture, bool burst) {
    std::ostringstream o;
    o.precision(6);
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<plist version=\"1.0\">\n<dict>\n";
    auto real = [&](const char* k, double v) {
        o << "\t<key>" << k << "</key>\n\t<real>" << v << "</real>\n";
    };
    auto integer = [&](const char* k, int v) {
        o << "\t<key>" << k << "</key>\n\t<integer>" << v << "</integer>\n";
    };
    // One colour becomes four real keys: startColor gives startColorRed, startColorGreen,
    // startColorBlue and startColorAlpha. The temporary strings live to the end of the full
    // expression, so their c_str() pointers hold for the calls.
    auto color = [&](const std::string& k, const Rgba& c) {
        real((k + "Red").c_str(), c.r), real((k + "Green").c_str(), c.g);
        real((k + "Blue").c_str(), c.b), real((k + "Alpha").c_str(), c.a);
    };
    real("angle", d.angle), real("angleVariance", d.angleVariance);
    // The flag follows the catalogue's word, not the duration; checkDefinition() has run before
    // and made sure that the two agree.
    o << "\t<key>autoRemoveOnFinish</key>\n\t<" << (burst ? "true" : "false") << "/>\n";
    integer("blendFuncDestination", d.blendFuncDestination), integer("blendFuncSource", d.blendFuncSource);
    real("duration", d.duration), real("emissionRate", d.emissionRate);
    integer("emitterType", d.emitterType);
    color("finishColor", d.finishColor), color("finishColorVariance", d.finishColorVariance);
    real("finishParticleSize", d.finishParticleSize),
        real("finishParticleSizeVariance", d.finishParticleSizeVariance);
    real("gravityx", d.gravityx), real("gravityy", d.gravityy);
    integer("maxParticles", d.maxParticles);
    real("maxRadius", d.maxRadius), real("maxRadiusVariance", d.maxRadiusVariance);
    real("minRadius", d.minRadius), real("minRadiusVariance", d.minRadiusVariance);
    real("particleLifespan", d.particleLifespan),
        real("particleLifespanVariance", d.particleLifespanVariance);
    real("radialAccelVariance", d.radialAccelVariance), real("radialAcceleration", d.radialAcceleration);
    real("rotatePerSecond", d.rotatePerSecond), real("rotatePerSecondVariance", d.rotatePerSecondVariance);
    real("rotationEnd", d.rotationEnd), real("rotationEndVariance", d.rotationEndVariance);
    real("rotationStart", d.rotationStart), real("rotationStartVariance", d.rotationStartVariance);
    real("sourcePositionVariancex", d.sourcePositionVariancex);
    real("sourcePositionVariancey", d.sourcePositionVariancey);
    real("sourcePositionx", 0), real("sourcePositiony", 0);
    real("speed", d.speed), real("speedVariance", d.speedVariance);
    color("startColor", d.startColor), color("startColorVariance", d.startColorVariance);
    real("startParticleSize", d.startParticleSize),
        real("startParticleSizeVariance", d.startParticleSizeVariance);
    real("tangentialAccelVariance", d.tangentialAccelVariance);
    real("tangentialAcceleration", d.tangentialAcceleration);
    o << "\t<key>textureFileName</key>\n\t<string>" << texture << "</string>\n";
    o << "</dict>\n</plist>\n";
    return o.str();
}

// A burst must end by itself; an endless one must keep emitting.
void checkDefinition(const std::string& file, const Def& d, bool burst) {
    // The first broken rule throws and ends the run. main checks a definition just before writing
    // it, so systems earlier in the catalogue are already on disk by then.
    auto fail = [&](const std::string& why) { throw Failure("particle definition " + file + ": " + why); };
    if (d.maxParticles <= 0) fail("needs at least one particle");
    // The variance may take away from the lifespan, so it has to be smaller: Button_Part's
    // shortest life is 0.6 - 0.2 = 0.4 s, while 0.6 with a variance of 0.6 could give a life of 0.
    if (d.particleLifespan <= 0 || d.particleLifespanVariance >= d.particleLifespan)
        fail("particles must live");
    // This also catches a burst whose duration was left out, as the default is -1.
    if (burst && d.duration <= 0) fail("a burst needs a duration of its own");
    if (!burst && d.duration != -1) fail("a tool's particles run endless (duration -1)");
}

// ---------------------------------------------------------------- textures

constexpr int kSize = 64;

// Soft, white shapes (tinted by the particles' colours); a light grey rim gives a darker edge of the tint.
void drawDot(cairo_t* cr) {
    // The shapes use fixed coordinates for a picture of 64 by 64, so a change of kSize means
    // redrawing them. The gradient ends at radius 31 with a clear stop that carries on outwards,
    // which keeps the edges and corners empty.
    cairo_pattern_t* g = cairo_pattern_create_radial(32, 32, 0, 32, 32, 31);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(g, 0.45, 1, 1, 1, 0.7);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    // cairo_set_source() took a reference of its own, so this gives back the one from creation.
    cairo_pattern_destroy(g);
}

// The glow is painted first so that the star lies on top of it. Unlike the shapes that go through
// outlined(), the star's stroke is white, so it gets no grey rim.
void drawStar(cairo_t* cr) {
    cairo_pattern_t* glow = cairo_pattern_create_radial(32, 32, 0, 32, 32, 31);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, 0.6);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 1, 0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
    // Ten corners, 36 degrees apart, alternate between radius 26 (tips) and 10 (notches). Cairo's
    // y grows downwards, so the start at -90 degrees points up: corner 0 is at 32, 6 and corner 1
    // at about 37.9, 23.9.
    for (int i = 0; i < 10; ++i) {
        double r = i % 2 ? 10 : 26, a = -kPi / 2 + i * kPi / 5;
        if (i == 0)
            cairo_move_to(cr, 32 + r * std::cos(a), 32 + r * std::sin(a));
        else
            cairo_line_to(cr, 32 + r * std::cos(a), 32 + r * std::sin(a));
    }
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

// Finishes the current path, which the caller must have closed: fills it white, then strokes the
// rim over its edge, half of the 3 pixels inside and half outside. The stroke uses up the path, so
// a later shape starts afresh.
void outlined(cairo_t* cr) {
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgba(cr, 0.82, 0.82, 0.82, 1);
    cairo_stroke(cr);
}

// Four curves run from the bottom point up the left lobe, into the dip at 32, 18, and back down
// the right lobe. The right side mirrors the left, each x becoming 64 - x (10 and 54, 4 and 60),
// so change both together.
void drawHeart(cairo_t* cr) {
    cairo_move_to(cr, 32, 56);
    cairo_curve_to(cr, 10, 40, 4, 28, 8, 18);
    cairo_curve_to(cr, 12, 8, 26, 6, 32, 18);
    cairo_curve_to(cr, 38, 6, 52, 8, 56, 18);
    cairo_curve_to(cr, 60, 28, 54, 40, 32, 56);
    cairo_close_path(cr);
    outlined(cr);
    cairo_arc(cr, 20, 22, 4, 0, 2 * kPi);  // a shine
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_fill(cr);
}

void drawDrop(cairo_t* cr) {
    cairo_move_to(cr, 32, 6);
    cairo_curve_to(cr, 40, 20, 50, 30, 50, 40);
    // With y growing downwards, the arc from 0 to pi runs through the bottom: from 50, 40 by way
    // of 32, 58 to 14, 40, where the left curve takes over.
    cairo_arc(cr, 32, 40, 18, 0, kPi);
    cairo_curve_to(cr, 14, 30, 24, 20, 32, 6);
    cairo_close_path(cr);
    outlined(cr);
}

void drawSnip(cairo_t* cr) {  // a scrap of cloth with a pinked edge
    cairo_move_to(cr, 12, 20);
    for (int i = 0; i < 6; ++i) cairo_line_to(cr, 16 + i * 7, i % 2 ? 12 : 18);
    cairo_line_to(cr, 54, 20);
    cairo_curve_to(cr, 56, 34, 50, 46, 40, 52);
    cairo_curve_to(cr, 28, 50, 16, 42, 12, 20);
    cairo_close_path(cr);
    outlined(cr);
}

const std::map<std::string, std::function<void(cairo_t*)>>& painters() {
    static const std::map<std::string, std::function<void(cairo_t*)>> p = {
        {"Particle_Dot.png", drawDot},   {"Particle_Star.png", drawStar}, {"Particle_Heart.png", drawHeart},
        {"Particle_Drop.png", drawDrop}, {"Particle_Snip.png", drawSnip},
    };
    return p;
}

void writeFile(const fs::path& path, const std::string& text) {
    fs::path tmp = path.string() + ".tmp";
    {
        // Binary mode keeps the line ends as written on every platform. A failed open sets the
        // same stream state as a failed write, so the one test below reports both.
        std::ofstream out(tmp, std::ios::binary);
        out << text;
        if (!out) throw Failure("cannot write " + tmp.string());
    }
    // The inner block has closed the stream by now. The temporary file lies in the same folder, so
    // the rename need not cross file systems, and it replaces an older file of that name.
    fs::rename(tmp, path);
}

void writeTexture(const fs::path& path, const std::function<void(cairo_t*)>& paint) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
    cairo_t* cr = cairo_create(s);
    paint(cr);
    cairo_destroy(cr);
    fs::path tmp = path.string() + ".tmp";
    cairo_status_t st = cairo_surface_write_to_png(s, tmp.c_str());
    // Freed before the status is looked at, so the throw below doesn't leak the surface. A surface
    // that couldn't be created shows up in the same status, because cairo hands back an error
    // object instead of null.
    cairo_surface_destroy(s);
    if (st != CAIRO_STATUS_SUCCESS)
        throw Failure("cannot write " + tmp.string() + ": " + cairo_status_to_string(st));
    fs::rename(tmp, path);
}

// Drops \r as well, so a catalogue with Windows line ends reads the same. A blank string gives an
// empty one; with two leading spaces, "ab" and a trailing space, b is 2 and the last character is
// at 3, so 3 - 2 + 1 = 2 characters are kept.
std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

}  // namespace

// Reads the whole catalogue before writing any file, then draws the pictures, then writes the
// definitions. Exit codes: 2 for wrong arguments, 1 for a failure, 0 for success.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: sl_particlegen <catalogue> <output folder>\n";
        return 2;
    }
    const std::string catalogue = argv[1];
    const fs::path outDir = argv[2];
    try {
        std::ifstream in(catalogue);
        if (!in) throw Failure("cannot read the particle catalogue " + catalogue);
        // Comes after the catalogue has opened, so a mistyped path does not leave an empty folder
        // behind. An existing folder is no error.
        fs::create_directories(outDir);
        std::set<std::string> textures;
        std::vector<std::vector<std::string>> particles;
        std::string line;
        // Blank lines and comments count too, since continue still runs the increment; the number
        // in an error matches the one an editor shows.
        for (int number = 1; std::getline(in, line); ++number) {
            std::string t = trim(line);
            if (t.empty() || t[0] == '#') continue;
            std::vector<std::string> f;
            std::stringstream ss(t);
            // "particle | a | b | burst" gives the four fields particle, a, b and burst. An empty
            // field in the middle is kept as an empty string, while a single bar at the very end
            // adds no field.
            for (std::string part; std::getline(ss, part, '|');) f.push_back(trim(part));
            const std::string where = catalogue + ":" + std::to_string(number) + ": ";
            // f[0] exists because t isn't empty. A line with a wrong number of fields fits neither
            // form and falls through to the error at the end.
            if (f[0] == "texture" && f.size() == 2) {
                if (!painters().count(f[1])) throw Failure(where + "no drawing for the picture " + f[1]);
                textures.insert(f[1]);
            } else if (f[0] == "particle" && f.size() == 4 && (f[3] == "burst" || f[3] == "endless")) {
                if (!definitions().count(f[1])) throw Failure(where + "no definition for " + f[1]);
                particles.push_back(f);
            } else {
                throw Failure(where +
                              "expected 'texture | file' or 'particle | file | picture | burst/endless'");
            }
        }
        for (const std::string& t : textures) writeTexture(outDir / t, painters().at(t));
        for (const auto& p : particles) {
            // Checked after the reading loop, so a particle line may come before the line of its
            // picture.
            if (!textures.count(p[2]))
                throw Failure(p[1] + " draws " + p[2] + ", which is not a listed picture");
            const Def& d = definitions().at(p[1]);
            checkDefinition(p[1], d, p[3] == "burst");
            writeFile(outDir / p[1], propertyList(d, p[2], p[3] == "burst"));
        }
    } catch (const std::exception& e) {
        // Errors from std::filesystem, such as a failed rename, land here too.
        std::cerr << "particles: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
