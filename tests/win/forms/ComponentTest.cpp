/*
 * Tests how components own one another: deleting an owner frees what it owns, and deleting an
 * owned component by hand takes it off its owner's list. TTracked writes its name to a shared log
 * when it is destroyed, so the log gives the order of destruction.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms/Component.h"

using namespace forms;

namespace {

class TTracked : public TComponent {
  public:
    TTracked(TComponent* AOwner, std::vector<std::string>& Log, std::string Name)
        : TComponent(AOwner), FLog(Log), FName(std::move(Name)) {}
    ~TTracked() override { FLog.push_back(FName); }

  private:
    std::vector<std::string>& FLog;
    std::string FName;
};

} // namespace

// Each destructor starts before the components its object owns are freed.
TEST(Component, OwnerFreesItsComponentsLastCreatedFirst) {
    std::vector<std::string> Log;
    auto* Owner = new TTracked(nullptr, Log, "owner");
    auto* A = new TTracked(Owner, Log, "a");
    new TTracked(A, Log, "a.child");
    new TTracked(Owner, Log, "b");
    new TTracked(Owner, Log, "c");
    EXPECT_EQ(Owner->ComponentCount(), 3);
    EXPECT_EQ(Owner->Components(0), A);
    delete Owner;
    EXPECT_EQ(Log, (std::vector<std::string>{"owner", "c", "b", "a", "a.child"}));
}

TEST(Component, ComponentFreedByHandLeavesItsOwner) {
    std::vector<std::string> Log;
    // Owner is declared after Log and so is destroyed before it, because its destructor still
    // writes to the log at the end of the test.
    TTracked Owner(nullptr, Log, "owner");
    auto* A = new TTracked(&Owner, Log, "a");
    auto* B = new TTracked(&Owner, Log, "b");
    delete A;
    ASSERT_EQ(Owner.ComponentCount(), 1);
    EXPECT_EQ(Owner.Components(0), B);
    Owner.DestroyComponents();
    EXPECT_EQ(Log, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Owner.ComponentCount(), 0);
}
