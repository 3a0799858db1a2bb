/*
 * Exposes a few small C++ types to a Lua environment and checks what scripts see of them: calls,
 * fields, overload choice, error texts, identity and lifetime. The fixture repeats the
 * registration before each test; a test then runs script text and compares the outcome with the
 * C++ side. Expected messages are matched as text, so rewording one in the binding means changing
 * it here too. The static members of Account belong to the whole process and are not reset by the
 * fixture.
 */
#include "lua/bind/ClassBuilder.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "lua/bind/LuaEnv.h"
#include "testing/LuaEnvTest.h"

namespace rook::lua {
namespace {

using ::testing::HasSubstr;

struct Vec2 {
    double x = 0;
    double y = 0;
    double Length() const { return std::hypot(x, y); }
    // Equality by value lets two separately made Vec2 objects compare equal in a script; Account
    // has no such operator and compares by identity.
    bool operator==(const Vec2&) const = default;
};

struct Version {
    int major = 0;
    int minor = 0;
    // Compares major first, then minor, as numbers: 1.2 is below 1.10 because 2 < 10, and 2.0 is
    // above 1.9 because 2 > 1.
    auto operator<=>(const Version&) const = default;
};

class Account {
public:
    explicit Account(std::string owner) : owner(std::move(owner)) {}

    int Balance() const { return balance_; }
    void Deposit(int amount) {
        // Throws before balance_ changes, so a refused deposit leaves the account as it was; the
        // exception test relies on this when it ends with a balance of 1.
        if (amount < 0) throw std::invalid_argument("a deposit cannot be negative");
        balance_ += amount;
    }
    void Deposit(int amount, const std::string& note) {
        // Goes first so that a negative amount throws before the note is stored.
        Deposit(amount);
        notes.push_back(note);
    }
    std::string Owner() const { return owner; }
    void Rename(std::string name) { owner = std::move(name); }

    std::string owner;
    const int branch = 7;
    std::vector<std::string> notes;
    // Keeps its value from one test to the next. The class-level test expects 11 from a start of
    // 0, so another test that changes it must put it back.
    static inline int opened = 0;
    // Does not own the account; whoever sets it must clear it before that account is destroyed.
    static inline Account* bank = nullptr;

private:
    int balance_ = 0;
};

class Shape {
public:
    virtual ~Shape() = default;
    virtual double Area() const = 0;
    std::string Label() const { return "shape"; }
};

class Circle : public Shape {
public:
    explicit Circle(double r) : radius(r) {}
    // The factor 3.0 keeps the expected areas exact: radius 1 gives 3, radius 2 gives 12 and
    // radius 5 gives 75.
    double Area() const override { return 3.0 * radius * radius; }
    double radius;
};

double TotalArea(const std::vector<std::shared_ptr<Shape>>& shapes) {
    double sum = 0;
    for (const auto& s : shapes) sum += s->Area();
    return sum;
}

class LuaClassTest : public LuaEnvTest {
protected:
    void SetUp() override {
        ClassBuilder<Vec2>(env, "Vec2")
            .Constructor<>()
            .Constructor([](double x, double y) { return Vec2{x, y}; })
            .Field("x", &Vec2::x)
            .Field("y", &Vec2::y)
            .Method("Length", &Vec2::Length)
            .Function("Zero", [] { return Vec2{}; });
        ClassBuilder<Version>(env, "Version").Constructor([](int a, int b) { return Version{a, b}; });
        // Deposit gets three overloads under one script name. The casts are needed because
        // &Account::Deposit alone is ambiguous; the lambda adds a text form that C++ does not
        // have.
        ClassBuilder<Account>(env, "Account")
            .Constructor<std::string>()
            .Method("Balance", &Account::Balance)
            .Method("Deposit", static_cast<void (Account::*)(int, const std::string&)>(&Account::Deposit))
            .Method("Deposit", static_cast<void (Account::*)(int)>(&Account::Deposit))
            .Method("Deposit", [](Account& a, const std::string& text) { a.Deposit(std::stoi(text)); })
            .Field("owner", &Account::owner)
            .Field("branch", &Account::branch)
            .Field("notes", &Account::notes)
            .Property("Owner", &Account::Owner, &Account::Rename)
            .Property("Rich", [](const Account& a) { return a.Balance() > 100; })
            .StaticField("opened", &Account::opened)
            .StaticProperty("Bank", [] { return Account::bank; })
            .Function("Open", [](std::string owner) {
                ++Account::opened;
                return std::make_shared<Account>(std::move(owner));
            })
            .Enum("Kind", {{"Checking", 0}, {"Savings", 1}});
        // Without a constructor, the class table keeps its default __call, which raises an error.
        ClassBuilder<Shape>(env, "Shape").Method("Area", &Shape::Area).Method("Label", &Shape::Label);
        // Unit hands its Circle over as a Shape pointer, so the tests can check that the script
        // still receives a Circle.
        ClassBuilder<Circle>(env, "Circle")
            .Base<Shape>()
            .Constructor<double>()
            .Field("radius", &Circle::radius)
            .Function("Unit", []() -> std::shared_ptr<Shape> { return std::make_shared<Circle>(1.0); })
            .Function("Total", &TotalArea);
        ExposeEnum(env, "UpdateType", {{"NoUpdate", 0}, {"ForceUpdate", 1}, {"HotUpdate", 3}});
    }


};

TEST_F(LuaClassTest, CallingTheClassTableConstructs) {
    EXPECT_DOUBLE_EQ(Eval("return Vec2(3, 4):Length()").As<double>(), 5.0);
    EXPECT_DOUBLE_EQ(Eval("return Vec2().x").As<double>(), 0.0);
    EXPECT_EQ(Eval("return tostring(Vec2)").As<std::string>(), "class Vec2");
    // Vec2 has two constructors, so a mismatch reports the types given. Account has one, and its
    // mismatch names the bad argument instead.
    EXPECT_THAT(ErrorOf("Vec2('a')"), HasSubstr("no overload of 'Vec2' takes (string)"));
    EXPECT_THAT(ErrorOf("Shape()"), HasSubstr("Shape cannot be created by scripts"));
    auto made = Eval("return Account('ann')").As<std::shared_ptr<Account>>();
    EXPECT_EQ(made->owner, "ann");
}

TEST_F(LuaClassTest, MethodsFieldsAndPropertiesReadLikeTable) {
    env.DoString(R"(
        a = Account('bob')
        a:Deposit(50)
        a:Deposit(70, 'salary')
        a.owner = 'robert'
        a.Owner = a.Owner .. '!'
        a.notes = { 'first', a.notes[1] }
    )");
    // The balance is 50 + 70 = 120. The first deposit adds no note, so a.notes[1] is 'salary'. The
    // names owner and Owner reach the same string, one directly and one through Owner() and
    // Rename().
    auto a = env.Global("a").As<std::shared_ptr<Account>>();
    EXPECT_EQ(a->Balance(), 120);
    EXPECT_EQ(a->owner, "robert!");
    EXPECT_EQ(a->notes, (std::vector<std::string>{"first", "salary"}));
    EXPECT_EQ(Eval("return a.Rich").As<bool>(), true);
    EXPECT_EQ(Eval("return a.branch").As<int>(), 7);
    // Reading an unknown name gives nil, as with a plain table, while writing one is an error,
    // which catches misspelt fields.
    EXPECT_TRUE(Eval("return a.nothing").isNil());

    EXPECT_THAT(ErrorOf("a.branch = 1"), HasSubstr("property 'branch' of Account is read-only"));
    EXPECT_THAT(ErrorOf("a.Rich = false"), HasSubstr("property 'Rich' of Account is read-only"));
    EXPECT_THAT(ErrorOf("a.typo = 1"), HasSubstr("Account has no field 'typo'"));
    // The assigned value counts as argument #1; the object itself is not counted.
    EXPECT_THAT(ErrorOf("a.owner = {}"), HasSubstr("bad argument #1 to 'Account.owner' (string expected, got table)"));
    // Scripts get the class name here because the metatable's __metatable field hides the real
    // table.
    EXPECT_EQ(Eval("return getmetatable(a)").As<std::string>(), "Account");
}

TEST_F(LuaClassTest, OverloadsChooseByCountAndType) {
    env.DoString("a = Account('c') a:Deposit(1) a:Deposit('20') a:Deposit(300, 'note')");
    // The three calls reach three different overloads: 1, then '20' parsed to 20, then 300 with a
    // note, 321 in all.
    EXPECT_EQ(env.Global("a").As<std::shared_ptr<Account>>()->Balance(), 321);
    EXPECT_THAT(ErrorOf("a:Deposit(true)"), HasSubstr("no overload of 'Account:Deposit' takes (boolean)"));
    EXPECT_THAT(ErrorOf("a:Deposit(1, 2, 3)"), HasSubstr("no overload of 'Account:Deposit' takes (number, number, number)"));
}

TEST_F(LuaClassTest, WrongSelfOrArgumentsAreExplained) {
    env.DoString("v = Vec2(1, 1)");
    EXPECT_THAT(ErrorOf("v.Length()"), HasSubstr("bad self to 'Vec2:Length' (Vec2 expected, got no value; call methods with ':')"));
    // The earlier statements succeed and s.Area(v) raises the error. Circle inherits Area, so the
    // message names Shape, the class that exposed it.
    EXPECT_THAT(ErrorOf("Vec2.Zero():Length(); Account('x'):Balance(); local s = Circle(1); s.Area(v)"),
                HasSubstr("bad self to 'Shape:Area' (Shape expected, got Vec2"));
    EXPECT_THAT(ErrorOf("Account({})"), HasSubstr("bad argument #1 to 'Account' (string expected, got table)"));
    // The element number follows Lua and counts from 1.
    EXPECT_THAT(ErrorOf("Circle.Total({ Circle(1), Vec2() })"),
                HasSubstr("bad argument #1 to 'Circle.Total' (element 2: Shape expected, got Vec2)"));
    // An argument too many is an error, not silently dropped; the self of a method is not counted.
    EXPECT_THAT(ErrorOf("Version(1, 2, 3)"), HasSubstr("too many arguments to 'Version' (it takes 2, got 3)"));
    EXPECT_THAT(ErrorOf("v:Length(1)"), HasSubstr("too many arguments to 'Vec2:Length' (it takes 0, got 1)"));
    EXPECT_THAT(ErrorOf("Vec2.Zero(0)"), HasSubstr("too many arguments to 'Vec2.Zero' (it takes 0, got 1)"));
}

TEST_F(LuaClassTest, ClassLevelMembersUseTheDot) {
    Account bank("central");
    // The script gets a plain pointer to a local of this test, so it has to be cleared before the
    // test returns.
    Account::bank = &bank;
    env.DoString(R"(
        local a = Account.Open('dan')
        Account.opened = Account.opened + 10
        Account.Bank:Deposit(5)
        Account.ScriptHelper = function() return 'mine' end
    )");
    // Open makes the count 1, then the script reads it and adds 10.
    EXPECT_EQ(Account::opened, 11);
    EXPECT_EQ(bank.Balance(), 5);
    EXPECT_EQ(Eval("return Account.ScriptHelper()").As<std::string>(), "mine");
    // Savings is 1 and HotUpdate is 3, so the sum is 4.
    EXPECT_EQ(Eval("return Account.Kind.Savings + UpdateType.HotUpdate").As<int>(), 4);
    EXPECT_THAT(ErrorOf("Account.Bank = nil"), HasSubstr("property 'Bank' of Account is read-only"));
    // The getter runs twice, yet both results must count as the same object, since Account has no
    // equality operator.
    EXPECT_TRUE(Eval("return Account.Bank == Account.Bank").As<bool>());
    // A null pointer reaches scripts as nil, and clearing it here also keeps the static from
    // outliving bank.
    Account::bank = nullptr;
    EXPECT_TRUE(Eval("return Account.Bank").isNil());
    // An instance method through the class table takes its object first; unknown names are nil.
    EXPECT_EQ(Eval("return Vec2.Length(Vec2(3, 4))").As<double>(), 5.0);
    // Circle has no Area of its own in its method table; the lookup goes on to the class table of
    // Shape.
    EXPECT_EQ(Eval("return Circle.Area(Circle(1)) == Circle(1):Area()").As<bool>(), true);
    EXPECT_THAT(ErrorOf("Vec2.Length(Account('x'))"), HasSubstr("bad self to 'Vec2:Length'"));
    EXPECT_TRUE(Eval("return Vec2.NoSuchMember").isNil());
}

TEST_F(LuaClassTest, ObjectsAppearAsTheClassTheyReallyAre) {
    EXPECT_DOUBLE_EQ(Eval("return Circle.Unit():Area()").As<double>(), 3.0);
    // The radius is visible although Unit returns a Shape pointer, so the object was pushed as a
    // Circle.
    EXPECT_DOUBLE_EQ(Eval("return Circle.Unit().radius").As<double>(), 1.0);
    EXPECT_EQ(Eval("return Circle(2):Label()").As<std::string>(), "shape");
    // The areas are 3, 3 and 12.
    EXPECT_DOUBLE_EQ(Eval("return Circle.Total({ Circle(1), Circle.Unit(), Circle(2) })").As<double>(), 18.0);
    std::shared_ptr<Shape> shape = Eval("return Circle(5)").As<std::shared_ptr<Shape>>();
    EXPECT_DOUBLE_EQ(shape->Area(), 75.0);
    // The instance metatable has no __concat, so Lua's own error appears.
    EXPECT_THAT(ErrorOf("local x = Vec2() .. ''"), HasSubstr("attempt to concatenate"));
}

TEST_F(LuaClassTest, OneObjectIsOneValue) {
    auto account = std::make_shared<Account>("eve");
    env.SetGlobal("x", account);
    env.SetGlobal("y", account);
    env.SetGlobal("other", std::make_shared<Account>("eve"));
    // The same C++ object pushed twice is the same Lua value, not just an equal one, which is why
    // it also works as a table key below.
    EXPECT_TRUE(Eval("return rawequal(x, y)").As<bool>());
    EXPECT_TRUE(Eval("local t = { [x] = 'found' } return t[y] == 'found'").As<bool>());
    EXPECT_FALSE(Eval("return x == other").As<bool>());
    EXPECT_TRUE(Eval("return Vec2(1, 2) == Vec2(1, 2) and Vec2(1, 2) ~= Vec2(2, 1)").As<bool>());
    EXPECT_TRUE(Eval("return Version(1, 2) < Version(1, 10) and Version(2, 0) >= Version(1, 9)").As<bool>());
    // Instance metatables carry __lt even for classes without an ordering, so this text comes from
    // that metamethod and not from Lua's built-in comparison.
    EXPECT_THAT(ErrorOf("return x < y"), HasSubstr("attempt to compare Account with Account"));
}

TEST_F(LuaClassTest, ExceptionsBecomeLuaErrorsWithThePosition) {
    env.DoString("a = Account('f')");
    EXPECT_EQ(ErrorOf("\na:Deposit(-5)"), "[string \"chunk\"]:2: a deposit cannot be negative");
    auto result = env.DoString("return pcall(function() a:Deposit(-1) end)");
    EXPECT_FALSE(result[0].As<bool>());
    EXPECT_THAT(result[1].As<std::string>(), HasSubstr("a deposit cannot be negative"));
    // This is the bare text libstdc++ gives the exception from std::stoi; other standard libraries
    // may word it differently.
    EXPECT_EQ(ErrorOf("a:Deposit('not a number')"), "[string \"chunk\"]:1: stoi");
    EXPECT_EQ(Eval("a:Deposit(1) return a:Balance()").As<int>(), 1);
}

TEST_F(LuaClassTest, BoundCallsRunInsideCoroutines) {
    LuaRef kept;
    // A second builder for the same class adds to the existing one, as long as its member names
    // are new.
    ClassBuilder<Account>(env, "Account").Function("Keep", [&kept](LuaRef v) { kept = std::move(v); });
    // The first resume yields 3. The second runs Deposit(-1), whose exception has to leave the
    // coroutine as a Lua error that pcall can catch.
    EXPECT_EQ(Eval(R"(
        local co = coroutine.wrap(function()
            local a = Account('co')
            a:Deposit(3)
            Account.Keep({ balance = a:Balance() })
            coroutine.yield(a:Balance())
            a:Deposit(-1)
        end)
        local first = co()
        local ok, err = pcall(co)
        assert(not ok and err:find('cannot be negative'))
        return first)")
                  .As<int>(),
              3);
    // The coroutine has ended by now, so the table survives the collection through kept alone.
    env.CollectGarbage();
    EXPECT_EQ(kept.Get<int>("balance"), 3);
}

TEST_F(LuaClassTest, ScriptsKeepObjectsAliveUntilCollected) {
    // The shared_ptr from As is a temporary that ends with this statement, leaving the global held
    // as the owner.
    std::weak_ptr<Account> made = Eval("held = Account('g') return held").As<std::shared_ptr<Account>>();
    env.CollectGarbage();
    EXPECT_FALSE(made.expired());
    env.DoString("held = nil");
    env.CollectGarbage();
    EXPECT_TRUE(made.expired());

    auto kept = std::make_shared<Account>("h");
    env.SetGlobal("kept", kept);
    env.Dispose();
    // Disposing of the environment must give up its share at once, leaving the local pointer as
    // the sole owner.
    EXPECT_EQ(kept.use_count(), 1);
}

TEST_F(LuaClassTest, ExposingAMemberTwiceIsRefused) {
    EXPECT_THROW(ClassBuilder<Vec2>(env, "Vec2").Field("x", &Vec2::x), std::logic_error);
    // Fields and methods share one set of names, so a method cannot take the name of a field.
    EXPECT_THROW(ClassBuilder<Vec2>(env, "Vec2").Method("x", &Vec2::Length), std::logic_error);
    // Vec2 already has a script name, and a second one is refused.
    EXPECT_THROW(ClassBuilder<Vec2>(env, "Point"), std::logic_error);
    // The global print exists already, and a class must not overwrite it.
    EXPECT_THROW(ClassBuilder<LuaClassTest*>(env, "print"), std::logic_error);
    EXPECT_THROW(ExposeEnum(env, "UpdateType", {}), std::logic_error);
    // The refusals above must leave nothing behind on the Lua stack.
    EXPECT_EQ(lua_gettop(env.state()), 0);
}

TEST_F(LuaClassTest, VarargsAndCallbacksPassThrough) {
    ClassBuilder<Account>(env, "Account")
        .Function("Count", [](Varargs rest) { return static_cast<int>(rest.values.size()); })
        .Function("Twice", [](const std::function<int(int)>& f, int x) { return f(f(x)); })
        .Function("Pair", [](Varargs rest) { return Varargs{{rest.values.rbegin(), rest.values.rend()}}; });
    // The nil in the middle counts as an argument.
    EXPECT_EQ(Eval("return Account.Count(1, nil, 'x')").As<int>(), 3);
    // Applies the script function twice: 2 becomes 6, then 18.
    EXPECT_EQ(Eval("return Account.Twice(function(v) return v * 3 end, 2)").As<int>(), 18);
    // Pair returns its arguments in reverse as separate results, so a is 2 and b is 1.
    EXPECT_EQ(Eval("local a, b = Account.Pair(1, 2) return a * 10 + b").As<int>(), 21);
}

}  // namespace
}  // namespace rook::lua
