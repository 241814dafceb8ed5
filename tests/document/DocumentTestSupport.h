#pragma once
// Helpers of the document tests: a view that records the hints it is sent,
// scripted answers to the document's prompts, and documents in known states.

#include "document/DocumentPrompts.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "platform/Exceptions.h"
#include "platform/Language.h"
#include "platform/Resources.h"
#include "platform/View.h"

#include <deque>
#include <string>
#include <vector>

// Every test of this folder runs with the English interface.
struct EnglishInterface {
    EnglishInterface() { SetInterfaceLanguage(UiLanguage::English); }
};

struct RecordedHint {
    long hint;
    void* object;
};

class RecordingView : public CView {
public:
    void OnUpdate(CView*, long hint, void* object) override { hints.push_back({hint, object}); }
    std::vector<long> HintNumbers() const
    {
        std::vector<long> out;
        for (const auto& h : hints)
            out.push_back(h.hint);
        return out;
    }
    std::vector<RecordedHint> hints;
};

// Answers in order; what is not scripted answers Cancel or No.
class ScriptedPrompts : public DocumentPrompts {
public:
    ScriptedPrompts() { m_previous = DocumentPrompts::Install(this); }
    ~ScriptedPrompts() override { DocumentPrompts::Install(m_previous); }

    bool AskName(UINT labelId, CString& name) override
    {
        askedLabels.push_back(labelId);
        askedNames.push_back(name);
        if (names.empty())
            return false;
        name = names.front();
        names.pop_front();
        return true;
    }
    bool AskYesNo(const CString& text) override
    {
        questions.push_back(text);
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void ShowMessage(const CString& text) override { messages.push_back(text); }
    void ShowFileMessage(const QString& text) override { fileMessages.push_back(text); }
    // One message was shown, "Failed to open document." over the file's
    // name and the cause.
    bool ShowedOneOpenFailure() const
    {
        return messages.empty() && fileMessages.size() == 1
               && fileMessages[0].startsWith(LoadQString(61697) + QLatin1Char('\n'));
    }

    std::deque<CString> names;
    std::deque<bool> answers;
    std::vector<UINT> askedLabels;
    std::vector<CString> askedNames;
    std::vector<CString> questions;
    std::vector<CString> messages;
    std::vector<QString> fileMessages;

private:
    DocumentPrompts* m_previous;
};

// A document with the factory tables and the named layers (scale index 4,
// grid 3), the first active, on a one-page grid of 612 x 792 points.
inline void MakeFactoryDocument(CSolvaneDoc& doc, std::initializer_list<const char*> layers = {"Layer-1"})
{
    doc.SetFactoryTables();
    doc.SetPageSize(612, doc.PageHeight());
    doc.SetPageSize(doc.PageWidth(), 792);
    doc.SetPageGrid(1, doc.PagesDown());
    doc.SetPageGrid(doc.PagesAcross(), 1);
    for (const char* name : layers) {
        auto* layer = new CLayer;
        layer->m_name = name;
        layer->m_scaleIndex = doc.DefaultLayerScale();
        layer->m_gridIndex = CLayer::kDefaultGridIndex;
        doc.AppendLayer(layer);
    }
    doc.SetActiveLayerIndex(doc.Layers().empty() ? -1 : 0);
    doc.RefreshDimUnit();
    doc.SetModifiedFlag(false);
}
