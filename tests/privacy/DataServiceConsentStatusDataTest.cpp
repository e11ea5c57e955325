/*
 * Checks the status store that keeps consents in the data module, using an in-memory data service.
 * Calls go from the store to the data service found in the core, then to a container and a
 * property named after the consent type. Two kinds of absence are told apart: with no module
 * registered the store cannot be made at all, while with a module whose service was not created
 * the store exists but logs an error on each use.
 */
#include "privacy/DataServiceConsentStatusData.h"

#include <gtest/gtest.h>

#include <map>

#include "privacy/ConsentStatusController.h"
#include "privacy/IDataService.h"
#include "support/ConsentTestSupport.h"

namespace vornix::testing {
namespace {

// The members are static because the core creates the instance, and tests have to set up and
// inspect the data without holding it. Properties sit in one map under "container/property", for
// example "local/consent_status_Profiling".
class FakeDataService : public IDataService {
public:
    static inline std::string containerKey;
    static inline std::map<std::string, int> properties;
    static inline int saves = 0;
    void Initialize(Done done) override { done(true); }
    std::string DefaultLocalContainerKey() const override { return containerKey; }
    zumbra::Task<void> WaitForContainerInitialization(std::string_view) override { co_return; }
    int GetInt(std::string_view container, std::string_view property, int defaultValue) override {
        auto it = properties.find(std::string(container) + "/" + std::string(property));
        return it == properties.end() ? defaultValue : it->second;
    }
    void SetInt(std::string_view container, std::string_view property, int value) override {
        properties[std::string(container) + "/" + std::string(property)] = value;
    }
    zumbra::Task<bool> SaveContainer(std::string_view) override {
        ++saves;
        co_return true;
    }
};

// The static data of the fake outlives a single test, so SetUp resets it after the base fixture is
// ready.
class DataServiceStoreTest : public ConsentTest {
protected:
    void SetUp() override {
        ConsentTest::SetUp();
        FakeDataService::containerKey = "local";
        FakeDataService::properties.clear();
        FakeDataService::saves = 0;
    }
    // The data module is part of the program; configured = the core creates its service.
    void InstallDataModule(bool configured) {
        ServiceDeclaration d;
        d.typeName = "test.DataService";
        d.identifyingTypeName = std::string(IDataService::kIdentifyingTypeName);
        // False leaves the type registered but without a running service, which is the state the
        // missing service case needs.
        d.createAutomatically = configured;
        ServiceRegistry::Register<FakeDataService>(d);
        StartCore(Json::object());
    }
};

// InstallDataModule is not called here. The store logs its own reason first, then the controller
// reports that it goes on without a store.
TEST_F(DataServiceStoreTest, WithoutTheDataModuleTheStoreCannotBeMade) {
    ConsentStatusController controller("vornix.DataServiceConsentStatusData");
    EXPECT_EQ(controller.consentStatusData(), nullptr);
    EXPECT_EQ(
        log->Count(
            Severity::Error,
            "DataServiceConsentStatusData requires Data module that is not installed. Either install Data "
            "module or change '$consentStatusDataTypeName' in '$ConsentConfigNode'."),
        1);
    EXPECT_EQ(
        log->Count(
            Severity::Error,
            "ConsentStatusController could not create instance of 'vornix.DataServiceConsentStatusData'. "
            "Consent statuses won't be saved. Check 'ConsentConfigNode'"),
        1);
    EXPECT_EQ(controller.GetConsentStatus(ConsentType::Analytics), ConsentStatus::Unknown);
}

// A missing property reads as the default, Unknown. After the write the value has to be in the
// container and not in the settings store, and no error may have been logged.
TEST_F(DataServiceStoreTest, KeepsTheStatusesInTheDefaultLocalContainer) {
    InstallDataModule(true);
    DataServiceConsentStatusData data;
    EXPECT_EQ(data.GetConsentStatus(ConsentType::Profiling), ConsentStatus::Unknown);
    data.SetConsentStatus(ConsentType::Profiling, ConsentStatus::Granted);
    EXPECT_EQ(FakeDataService::properties["local/consent_status_Profiling"], 1);
    EXPECT_EQ(data.GetConsentStatus(ConsentType::Profiling), ConsentStatus::Granted);
    Await(data.WaitForInitialization());
    EXPECT_TRUE(Await(data.SaveConsentStatuses()));
    EXPECT_EQ(FakeDataService::saves, 1);
    EXPECT_FALSE(store.HasKey("consent_status_Profiling")) << "not in the settings store";
    EXPECT_EQ(log->CountContaining("DefaultLocalContainerKey"), 0);
    EXPECT_EQ(log->CountContaining("IDataService"), 0);
}

TEST_F(DataServiceStoreTest, AMissingServiceOrContainerKeyIsLoggedOnEveryUse) {
    const struct {
        bool configured;
        const char* key;
        const char* error;
    } cases[] = {
        {false, "local",
         "IDataService not found. Make sure Data module is installed when using "
         "'DataServiceConsentStatusData'."},
        {true, "",
         "DataServiceConsentStatusData requires 'DefaultLocalContainerKey' to be set. Setting/Getting status "
         "of "
         "consents will not work."},
    };
    for (const auto& c : cases) {
        FakeDataService::containerKey = c.key;
        InstallDataModule(c.configured);
        DataServiceConsentStatusData data;
        data.SetConsentStatus(ConsentType::Analytics, ConsentStatus::Granted);
        EXPECT_EQ(data.GetConsentStatus(ConsentType::Analytics), ConsentStatus::Unknown);
        EXPECT_TRUE(FakeDataService::properties.empty());
        // Two errors: one from setting and one from getting. The count is taken before saving, so
        // whatever saving logs is not included.
        EXPECT_EQ(log->Count(Severity::Error, c.error), 2) << c.error;
        EXPECT_FALSE(Await(data.SaveConsentStatuses()));
        // The next pass starts a core again through InstallDataModule, so this one has to be
        // stopped first.
        Core::Deinitialize();
    }
}

}  // namespace
}  // namespace vornix::testing
