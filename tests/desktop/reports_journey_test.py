#!/usr/bin/env python3
"""Reports and shop rules in the real window: the owner sells a bottle of water, opens every report tab and
sees the sale, makes a stock rule and finds its alert, then does it again in English; a manager is refused
profit, zakat and the tax return; a cashier is refused the reports."""

import time
import unittest

from till_window import ENTER, WATER, TillTestCase

TABS_AR = ["نظرة عامة", "الأرباح والخسائر", "نهاية اليوم", "المنتجات", "الكاشيرات", "المخزون", "الديون", "الزكاة",
           "الإقرار الضريبي", "السوق", "التبرعات", "حارس المتجر"]
TABS_EN = ["Overview", "Profit & loss", "End of day", "Products", "Cashiers", "Stock", "Debts", "Zakat", "Tax return",
           "Market", "Donations", "Shop guard"]
PANEL = "document.querySelector('[role=tabpanel]')"
DENIED_REPORTS = "لا تملك صلاحية عرض التقارير. اطلبها من مالك المتجر."
DENIED_PROFIT = "لا تملك صلاحية عرض الأرباح. اطلبها من مالك المتجر."
DENIED_TAX = "لا تملك صلاحية عرض الإقرار الضريبي. اطلبها من مالك المتجر."


class ReportsJourneyTest(TillTestCase):
    def go(self, path):
        self.till.run("history.pushState(null, '', arguments[0]); window.dispatchEvent(new Event('wendrilo:navigate'))", path)

    def open_tab(self, name):
        """Clicks the report tab and answers its panel's text once its figures are read."""
        self.till.run("[...document.querySelectorAll('[role=tab]')].find((b) => b.textContent === arguments[0]).click()", name)
        self.till.wait(f"{PANEL}?.getAttribute('aria-label') === arguments[0] && {PANEL}.childElementCount > 0 && !{PANEL}.innerText.includes('…')",
                       name)
        text = self.till.run(f"return {PANEL}.innerText")
        alert = self.till.run(f"return {PANEL}.querySelector('[role=alert]')?.textContent ?? null")
        self.assertIsNone(alert, f"{name}: {text}")
        return text

    def every_tab(self, names):
        return {name: self.open_tab(name) for name in names}

    def test_the_owner_reads_every_tab_and_a_rule_fires_in_arabic_and_english(self):
        self.sign_in_owner()
        self.sell_water_for_cash()
        self.till.type_focused(ENTER)
        self.till.wait("!document.querySelector('[role=dialog]')")

        self.till.button("التقارير")
        self.till.wait("document.querySelectorAll('[role=tab]').length === 12", timeout=60)
        seen = self.every_tab(TABS_AR)
        self.assertIn("1.00", seen["نظرة عامة"])
        self.assertIn("نقداً", seen["نظرة عامة"])
        self.assertIn("ماء ٣٣٠ مل", seen["المنتجات"])
        self.assertIn("1.00", seen["نهاية اليوم"])
        self.assertIn("0.13", seen["الإقرار الضريبي"])  # 15 % inside 1.00
        self.assertIn("42.00", seen["السوق"])  # the stand-in's peers' average basket
        self.assertIn("2.5", seen["الزكاة"])

        before = self.open_tab("الزكاة")
        self.till.type_into(self.till.field("النقد الذي تملكه (اكتبه)"), "1000")
        self.till.wait(f"{PANEL}.innerText !== arguments[0]", before)
        self.assertIsNone(self.till.run(f"return {PANEL}.querySelector('[role=alert]')?.textContent ?? null"))

        self.till.button("قواعد المحل")
        self.till.button("قاعدة جديدة", timeout=60)
        self.till.type_into(self.till.field("المنتج (الباركود أو الاسم)"), WATER)
        self.till.type_into(self.till.field("العدد"), "100000")
        self.till.button("احفظ القاعدة")
        self.till.wait_text("حُفظت القاعدة.")
        sentence = "نبّهني عندما يقل مخزون ماء ٣٣٠ مل عن 100000."
        self.till.wait("document.querySelector('[data-list=rules]')?.innerText.includes(arguments[0])", sentence)
        # The rule is checked after the sync cycle its save asks for; the alert shows when the screen reads again.
        deadline = time.time() + 60
        while not self.till.run("return !!document.querySelector('[data-list=alerts]')?.innerText.includes(arguments[0])", sentence):
            self.assertLess(time.time(), deadline, "the rule never fired")
            time.sleep(1)
            self.go("/pos")
            self.till.wait_text("شاشة البيع")
            self.go("/pos/rules")
            self.till.wait_text("أحدث التنبيهات")

        self.till.button("English")
        self.till.wait("document.documentElement.lang === 'en'")
        self.go("/pos/reports")
        self.till.wait("document.querySelectorAll('[role=tab]').length === 12", timeout=60)
        seen = self.every_tab(TABS_EN)
        self.assertIn("Net sales", seen["Overview"])
        self.assertIn("1.00", seen["Overview"])
        self.assertIn("Average basket", seen["Market"])
        self.go("/pos/rules")
        self.till.wait_text("Shop rules")
        self.till.wait_text("Recent alerts")
        self.assertIn(sentence, self.till.run("return document.body.innerText"))

    def test_a_manager_is_refused_profit_zakat_and_the_tax_return(self):
        self.sign_in_owner()
        self.till.button("الإعدادات")
        self.till.button("الموظفون", timeout=60)
        self.till.button("إضافة موظف")
        self.till.type_into(self.till.field("الاسم"), "مدير الوردية")
        self.choose("الدور", "manager")
        self.till.button("حفظ")
        self.till.wait_text("حُفظ. يصل إلى السحابة مع المزامنة التالية.")
        self.till.button("دخول الموظفين")
        self.till.wait("[...document.querySelectorAll('option')].some((o) => o.textContent === 'مدير الوردية')", timeout=60)
        manager = self.till.run("return [...document.querySelectorAll('option')].find((o) => o.textContent === 'مدير الوردية').value")
        self.choose("الموظف", manager)
        self.set_new_pin("5555")
        self.till.button("الحساب")
        self.till.button("قفل الجهاز")
        self.sign_in_as("مدير الوردية", "5555")

        refused = {"profitLoss": DENIED_PROFIT, "zakat": DENIED_PROFIT, "taxReturn": DENIED_TAX}
        for tab in ["overview", "profitLoss", "endOfDay", "products", "cashiers", "stock", "debt", "zakat", "taxReturn",
                    "market", "donations", "guard"]:
            self.go(f"/pos/reports/{tab}")
            if tab in refused:
                self.till.wait("document.body.innerText.includes(arguments[0])", refused[tab])
            else:
                self.till.wait(f"{PANEL}?.getAttribute('data-tab') === arguments[0] && {PANEL}.childElementCount > 0 && !{PANEL}.innerText.includes('…')", tab)
                self.assertIsNone(self.till.run(f"return {PANEL}.querySelector('[role=alert]')?.textContent ?? null"), tab)

    def test_a_cashier_is_refused_the_reports(self):
        self.to_lock_screen()
        self.sign_in_as("كاشير", "2468")
        self.go("/pos/reports")
        self.till.wait_text(DENIED_REPORTS)
        self.go("/pos/reports/overview")
        self.till.wait_text(DENIED_REPORTS)


if __name__ == "__main__":
    unittest.main(verbosity=2)
