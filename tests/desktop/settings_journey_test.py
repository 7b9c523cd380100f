#!/usr/bin/env python3
"""Settings, branches and the roster in the real window: the owner opens every
settings section, copies the diagnostics, adds a manager in the staff section
and sets their PIN in the staff sign-in section; the manager then signs in, sees
the store section as not permitted and opens payroll. The owner adds a branch,
binds this till to it, and sets the week up from the three roster answers."""

import unittest

from till_window import ENTER, TillTestCase

PIN_LABEL = "الرقم السري"
SECTIONS = ["المتجر", "اللغة", "الإيصال", "الفوترة الإلكترونية (زاتكا)", "الموظفون", "دخول الموظفين", "ملصقات الميزان",
            "الأجهزة", "شاشة الكاشير", "سجل التغييرات", "الرواتب", "الحساب", "حول البرنامج"]
PANEL = "document.querySelector('.wn-settings-panel')"


class SettingsJourneyTest(TillTestCase):
    def sign_in(self, name, pin):
        self.till.button(name, timeout=60)
        self.till.type_into(self.till.field(PIN_LABEL), pin + ENTER)
        self.till.wait("document.querySelector('nav.wn-nav')", timeout=60)

    def open_section(self, name):
        self.till.button(name)
        self.till.wait(f"{PANEL}.querySelector('h2')?.textContent === arguments[0] && !{PANEL}.querySelector('[role=status]')?.textContent.startsWith('جارٍ التحميل')",
                       name)

    def test_the_owner_opens_every_section_and_the_manager_sees_payroll(self):
        self.to_lock_screen()
        self.sign_in("صاحب المتجر", "1357")
        self.till.button("الإعدادات")
        self.till.wait("document.querySelectorAll('.wn-settings-list button').length === 13", timeout=60)
        listed = self.till.run("return [...document.querySelectorAll('.wn-settings-list button')].map((b) => b.textContent)")
        self.assertEqual(listed, SECTIONS)
        for name in SECTIONS:
            self.open_section(name)
            self.assertIsNone(self.till.run(f"return {PANEL}.querySelector('[role=alert]')?.textContent ?? null"), name)

        self.open_section("حول البرنامج")
        diagnostics = self.till.run(f"return {PANEL}.querySelector('textarea').value")
        self.assertIn("storageMode: native", diagnostics)
        self.assertIn(f"shopId: {self.demo['tenantUid']}", diagnostics)
        self.till.button("نسخ بيانات التشخيص")
        self.till.wait_text("نُسخت.")

        self.open_section("الموظفون")
        self.till.button("إضافة موظف")
        self.till.type_into(self.till.field("الاسم"), "مدير الوردية")
        self.choose("الدور", "manager")
        self.till.button("حفظ")
        self.till.wait_text("حُفظ. يصل إلى السحابة مع المزامنة التالية.")
        self.till.wait("[...document.querySelectorAll('td')].some((td) => td.textContent === 'مدير الوردية')")

        self.open_section("دخول الموظفين")
        manager = self.till.run("return [...document.querySelectorAll('option')].find((o) => o.textContent === 'مدير الوردية').value")
        self.choose("الموظف", manager)
        self.set_new_pin("5555")

        self.open_section("الحساب")
        self.till.button("قفل الجهاز")
        self.sign_in("مدير الوردية", "5555")
        self.till.button("الإعدادات")
        self.till.wait("[...document.querySelectorAll('.wn-settings-list button')].length === 13")
        self.till.wait_text("دورك لا يسمح باستخدام هذا القسم. اطلب ذلك من مالك المتجر.")
        denied = self.till.run("return [...document.querySelectorAll('.wn-settings-list button')].filter((b) => b.textContent.endsWith('غير مسموح')).length")
        self.assertEqual(denied, 6)
        self.open_section("الرواتب")
        self.till.wait_text("المتبقّي له في هذه الدورة (SAR)")


    def test_the_owner_adds_a_branch_binds_this_till_and_sets_the_week_up(self):
        self.to_lock_screen()
        self.sign_in("صاحب المتجر", "1357")
        self.till.button("الفروع")
        self.till.button("إضافة فرع", timeout=60)
        self.till.type_into(self.till.field("الاسم بالعربية"), "فرع الشاطئ")
        self.till.type_into(self.till.field("الرمز (حروف وأرقام)"), "BEACH")
        self.till.button("حفظ")
        # This till sold from the shop's only branch; with two it asks at once which one it sells from.
        self.till.wait_text("اختر فرع هذا الجهاز")
        self.till.button("فرع الشاطئ BEACH")
        self.till.wait("document.querySelector('tr[data-branch=BEACH]')?.textContent.includes('هذا الجهاز')")
        self.till.button("أرشفة فرع الشاطئ")
        self.till.wait_text("أجهزة مربوطة بهذا الفرع:")

        self.till.button("جدول الورديات")
        self.till.button("الإعداد", timeout=60)
        for question, answer in [("ما أيام وساعات عمل المتجر؟", "من السبت إلى الخميس من 9 إلى 23"),
                                 ("كم وردية في اليوم، ومتى تتبدّل؟", "ورديتين تتبدّل الساعة 16"),
                                 ("من يعمل في كل وردية؟", "صاحب المتجر، كاشير")]:
            self.till.type_into(self.till.field(question), answer + ENTER)
        self.till.wait_text("الأسبوع من إجاباتك")
        self.till.button("حفظ هذا الأسبوع")
        self.till.wait("!document.body.innerText.includes('الأسبوع من إجاباتك') && "
                       "[...document.querySelectorAll('.wn-roster-week [data-shift]')].filter((shift) => shift.textContent === '16:00–23:00').length === 6")


if __name__ == "__main__":
    unittest.main()
