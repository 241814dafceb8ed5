#pragma once
// The DWG and DXF import's tests: a host that answers the import from a
// script (its meter counts and may cancel; its reports are recorded and
// answered in turn), a new drawing of known units, and databases built in
// code.

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "exchange/CadDatabase.h"
#include "formats/dxf/DwgImportHost.h"
#include "formats/dxf/OpenDWGio.h"
#include "model/AffineMatrix.h"

#include "exchange/DxfFixtures.h"
#include "exchange/DxfReader.h"
#include "support/InterfaceScope.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

class ScriptedImportHost : public DwgImportHost {
public:
    struct Meter : cad::ProgressMeter {
        void Start() override { ++starts; }
        void Stop() override { ++stops; }
        void MeterProgress() override
        {
            ++steps;
            if (steps == cancelAtStep)
                throw cad::UserBreak();
        }
        void SetLimit(int maximum) override { limit = maximum; }
        int starts = 0;
        int stops = 0;
        int steps = 0;
        int limit = 0;
        int cancelAtStep = -1;
    };

    cad::ProgressMeter& ProgressMeter() override { return meter; }
    UnsupportedAnswer ReportUnsupported(const QString& message) override
    {
        reports.push_back(message);
        if (answers.empty())
            return UnsupportedAnswer::Continue;
        const UnsupportedAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    void ShowError(const QString& text) override { errors.push_back(text); }

    Meter meter;
    std::vector<QString> reports;
    std::deque<UnsupportedAnswer> answers;
    std::vector<QString> errors;
};

// A new drawing of one layer in millimetres (unit code 0, 2800 drawing
// units to the metre) at 1 : 1, so that a unit size of 1000 per metre
// gives a scale of 2.8 and 1400 per metre gives 2.
inline void NewImportDrawing(CSolvaneDoc& doc)
{
    ASSERT_TRUE(doc.OnNewDocument(nullptr));
    ASSERT_GE(doc.GetLayerCount(), 1);
    doc.SetUnitCode(0);
    doc.SetEnglishUnits(0);
    doc.SetActiveLayerIndex(0);
    // 1 : 1 in the metric table.
    for (int i = 0; i < 40; ++i) {
        ScalePair r;
        doc.GetScaleRatio(i, r);
        if (r.numerator == 1 && r.denominator == 1) {
            doc.GetLayer(0)->m_scaleIndex = i;
            doc.SetDefaultLayerScale(i);
            break;
        }
    }
}

// A database built in code: layer "0" first.
class DbBuilder {
public:
    DbBuilder() : db(std::make_unique<cad::Database>()) { db->LayerFor("0"); }

    std::uint32_t Layer(const std::string& name, std::int16_t colour = 7, std::int16_t weight = cad::kWeightDefault,
                        std::int32_t linetype = -1)
    {
        cad::Layer l;
        l.name = name;
        l.colour = colour;
        l.lineweight = weight;
        l.linetype = linetype;
        return std::uint32_t(db->AddLayer(std::move(l)));
    }
    std::int32_t Linetype(const std::string& name, double length, std::vector<double> dashes)
    {
        return db->AddLinetype(cad::Linetype{name, length, std::move(dashes)});
    }
    template <class T>
    T& Add(std::unique_ptr<T> e)
    {
        T& ref = *e;
        db->modelSpace.push_back(std::move(e));
        return ref;
    }
    cad::Line& Line(cad::Point3 a, cad::Point3 b, std::uint32_t layer = 0)
    {
        auto e = std::make_unique<cad::Line>();
        e->start = a;
        e->end = b;
        e->layer = layer;
        return Add(std::move(e));
    }
    // A block of that name and base point; its entities go in with InBlock.
    std::int32_t Block(const std::string& name, cad::Point3 base = {})
    {
        cad::Block b;
        b.name = name;
        b.base = base;
        return db->AddBlock(std::move(b));
    }
    template <class T>
    T& InBlock(std::int32_t block, std::unique_ptr<T> e)
    {
        T& ref = *e;
        db->blocks[std::size_t(block)].entities.push_back(std::move(e));
        return ref;
    }
    cad::Line& BlockLine(std::int32_t block, cad::Point3 a, cad::Point3 b, std::uint32_t layer = 0)
    {
        auto e = std::make_unique<cad::Line>();
        e->start = a;
        e->end = b;
        e->layer = layer;
        return InBlock(block, std::move(e));
    }
    // A reference to the block, in model space or (into) inside a block.
    cad::BlockReference& Insert(std::int32_t block, cad::Point3 at, std::int32_t into = -1)
    {
        auto e = std::make_unique<cad::BlockReference>();
        e->block = block;
        e->position = at;
        return into >= 0 ? InBlock(into, std::move(e)) : Add(std::move(e));
    }
    std::unique_ptr<cad::Database> db;
};



// Runs the import of a database built in code.
inline bool ImportDatabase(COpenDWGio& io, std::unique_ptr<cad::Database> db, FileProblem& problem)
{
    std::shared_ptr<cad::Database> shared(db.release());
    return io.Import(
        [shared](cad::ProgressMeter&) {
            auto copy = std::make_unique<cad::Database>(std::move(*shared));
            return copy;
        },
        problem);
}

// The import of a DXF fixture (named by a case's "file") into a new drawing
// in millimetres at 1 : 1, 1000 units to the metre, under the English
// interface.
class FixtureImportDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        NewImportDrawing(doc);
        io.m_unitSize = 1000.0;
        io.m_bMetric = 1;
    }
    bool Import(const QJsonObject& c)
    {
        bytes = DxfFixtureBytes(c.value("file").toString());
        return io.Import([this](cad::ProgressMeter& meter) { return ReadDxf(bytes, {}, &meter); }, problem);
    }
    // Layer "0"'s objects in the order they were made.
    std::vector<CVQShape*> Made()
    {
        const auto& objects = doc.GetLayer(0)->m_shapes.Objects();
        return {objects.rbegin(), objects.rend()};
    }

    InterfaceScope m_interface{UiLanguage::English, CodePage::Western};
    CSolvaneDoc doc;
    ScriptedImportHost host;
    COpenDWGio io{doc, host};
    FileProblem problem;
    std::vector<unsigned char> bytes;
};

// Where the fixture tests expect an imported point, as ezdxf gave it.
namespace fixturepoints {

// The drawing point of a world point under the import's transform, rounded
// as 16.16.
inline LongPoint Expected(const AffineMatrix& m, const cad::Point3& p)
{
    double x = 0.0;
    double y = 0.0;
    m.TransformPoint(p.x, p.y, x, y);
    return LongPoint{Fixed(x * 65536.0 + 0.5), Fixed(y * 65536.0 + 0.5)};
}

// Two drawing points within a few units of 16.16: ezdxf's transforms and
// ours agree far within that.
inline ::testing::AssertionResult Near(const LongPoint& actual, const LongPoint& expected, std::int64_t tolerance = 8)
{
    if (std::abs(std::int64_t(actual.x) - expected.x) <= tolerance
        && std::abs(std::int64_t(actual.y) - expected.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x / 65536.0 << ", " << actual.y / 65536.0 << ") is not ("
                                         << expected.x / 65536.0 << ", " << expected.y / 65536.0 << ")";
}

}  // namespace fixturepoints
