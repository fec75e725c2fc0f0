#pragma once
// Shared pieces of the control-model tests: a host that records what the
// user is shown, and a small data set of text fields.
#include <string>
#include <vector>

#include "data/ClientDataSet.h"
#include "data/DataSource.h"
#include "data/Errors.h"
#include "ui/Form.h"
#include "ui/UiServices.h"

namespace pedweb::ui::testing {

class RecordingServices : public UiServices {
  public:
    void showError(const std::string& text) override { errors.push_back(text); }
    bool confirm(const std::string& text) override {
        questions.push_back(text);
        return answer;
    }
    bool pickLookupRow(LookupButton&) override { return pick; }

    std::vector<std::string> errors, questions;
    bool answer = true, pick = true;
};

// A data set of text fields (name, size) with the given rows, browsing.
inline void fillDataSet(data::ClientDataSet& ds,
                        const std::vector<std::pair<std::string, int>>& fields,
                        const std::vector<std::vector<std::string>>& rows) {
    for (const auto& [name, size] : fields) {
        data::FieldDef def;
        def.name = name;
        def.size = size;
        ds.addField(def);
    }
    ds.createDataSet();
    for (const auto& row : rows) {
        ds.append();
        for (std::size_t i = 0; i < row.size(); ++i) ds.fields()[i]->setAsString(row[i]);
        ds.post();
    }
    ds.first();
}

}  // namespace pedweb::ui::testing
