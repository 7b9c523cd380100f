import {
  agentListSchema,
  agentSchema,
  aiSettingsSchema,
  assistantAnswerSchema,
  briefSchema,
  chatAnswerSchema,
  clearedSchema,
  conversationListSchema,
  grantsSchema,
  memoryListSchema,
  memorySchema,
  messageListSchema,
  outcomeSchema,
  teaserSchema,
  toolListSchema,
} from "@wendrilo/web/cloud/contract/assistant";
import { parsedRuleSchema } from "@wendrilo/web/cloud/contract/rules";
import type { Context } from "../http.js";
import { newUid } from "../ids.js";
import { areasOf } from "./area-state.js";
import { forShop, invalidBody, notFound, record, refusal, reply, route, text, type ShopCaller } from "./answer.js";
import { answerQuestion, parseRule } from "./shop-questions.js";

// The assistant answers the fixed question forms from the shop's synced rows and says plainly
// what it cannot answer; conversations, memory, settings and agents are kept as given.
const MAX_QUESTION = 2000;
const TOOLS = ["read_sales", "read_stock", "read_invoices", "send_owner_message"];

function question(ctx: Context): string | null {
  const asked = text(record(ctx.body).question) || text(record(ctx.body).message);
  return asked.trim() && asked.length <= MAX_QUESTION ? asked : null;
}

function ask(ctx: Context, { tenant }: ShopCaller) {
  const asked = question(ctx);
  if (asked === null) return invalidBody("question");
  const reading = answerQuestion(tenant, asked);
  return reply(assistantAnswerSchema, { ...reading, intentUid: reading.answered ? newUid() : null });
}

function chat(ctx: Context, { tenant }: ShopCaller) {
  const asked = question(ctx);
  if (asked === null) return invalidBody("message");
  const areas = areasOf(tenant);
  const wanted = text(record(ctx.body).conversationUid);
  let conversation = areas.conversations.find((c) => c.uid === wanted);
  if (wanted && !conversation) return notFound("conversation", "محادثة");
  const now = new Date().toISOString();
  if (!conversation) {
    conversation = { uid: newUid(), title: asked.slice(0, 60), updatedAt: now, messages: [] };
    areas.conversations.push(conversation);
  }
  const reading = answerQuestion(tenant, asked);
  const arabic = record(ctx.body).language !== "en";
  const replyMessage = { uid: newUid(), role: "assistant" as const, text: arabic ? reading.textAr : reading.textEn, at: now };
  conversation.messages.push({ uid: newUid(), role: "user", text: asked, at: now }, replyMessage);
  conversation.updatedAt = now;
  return reply(chatAnswerSchema, { conversationUid: conversation.uid, reply: replyMessage, answer: { ...reading, intentUid: null } });
}

const limitOf = (ctx: Context, fallback: number) => Math.min(Math.max(Number(ctx.query.get("limit") ?? fallback) || fallback, 1), 500);

function conversations(ctx: Context, { tenant }: ShopCaller) {
  const newest = [...areasOf(tenant).conversations].sort((a, b) => (a.updatedAt < b.updatedAt ? 1 : -1));
  return reply(conversationListSchema, { conversations: newest.slice(0, limitOf(ctx, 30)).map(({ messages: _, ...c }) => c) });
}

function messages(ctx: Context, { tenant }: ShopCaller) {
  const conversation = areasOf(tenant).conversations.find((c) => c.uid === ctx.params[0]);
  if (!conversation) return notFound("conversation", "محادثة");
  return reply(messageListSchema, { messages: conversation.messages.slice(-limitOf(ctx, 100)) });
}

function remember(ctx: Context, { tenant }: ShopCaller) {
  const said = text(record(ctx.body).text).trim();
  if (!said || said.length > 500) return invalidBody("text");
  const item = { uid: newUid(), text: said, createdAt: new Date().toISOString() };
  areasOf(tenant).memory.push(item);
  return reply(memorySchema, item, 201);
}

function forget(ctx: Context, { tenant }: ShopCaller) {
  const areas = areasOf(tenant);
  const before = areas.memory.length;
  areas.memory = ctx.params[0] === undefined ? [] : areas.memory.filter((m) => m.uid !== ctx.params[0]);
  if (ctx.params[0] !== undefined && areas.memory.length === before) return notFound("memory item", "عنصر ذاكرة");
  return reply(clearedSchema, { removed: before - areas.memory.length });
}

function saveSettings(ctx: Context, { tenant }: ShopCaller) {
  const settings = areasOf(tenant).settings;
  const current = { enabled: settings.enabled, language: settings.language, dailyBrief: settings.dailyBrief };
  const next = aiSettingsSchema.safeParse({ ...current, ...record(ctx.body) });
  if (!next.success) return invalidBody(next.error.issues[0]?.path.join(".") ?? "settings");
  Object.assign(settings, next.data);
  return reply(aiSettingsSchema, next.data);
}

function createAgent(ctx: Context, { tenant }: ShopCaller) {
  const body = record(ctx.body);
  const name = text(body.name).trim();
  if (!name) return invalidBody("name");
  const agent = { uid: newUid(), name, purpose: text(body.purpose), createdAt: new Date().toISOString(), grants: [] as string[] };
  areasOf(tenant).agents.push(agent);
  const { grants: _, ...out } = agent;
  return reply(agentSchema, out, 201);
}

function withAgent(handler: (ctx: Context, agent: ReturnType<typeof areasOf>["agents"][number]) => ReturnType<typeof reply>) {
  return forShop((ctx, { tenant }) => {
    const agent = areasOf(tenant).agents.find((a) => a.uid === ctx.params[0]);
    return agent ? handler(ctx, agent) : notFound("agent", "وكيل");
  });
}

const saveGrants = withAgent((ctx, agent) => {
  const grants = record(ctx.body).grants;
  if (!Array.isArray(grants) || grants.some((g) => typeof g !== "string" || !TOOLS.includes(g))) return invalidBody("grants");
  agent.grants = [...new Set(grants as string[])];
  return reply(grantsSchema, { agentUid: agent.uid, grants: agent.grants });
});

function brief(_ctx: Context, { tenant }: ShopCaller) {
  const today = answerQuestion(tenant, "sales today");
  return reply(briefSchema, { textAr: today.textAr, textEn: today.textEn, refreshedAt: new Date().toISOString() });
}

function outcome(ctx: Context) {
  const said = text(record(ctx.body).outcome);
  if (!["accepted", "dismissed", "done"].includes(said)) return invalidBody("outcome");
  return reply(outcomeSchema, { intentUid: ctx.params[0] ?? "", outcome: said as "done" });
}

const aiSettings = (tenant: ShopCaller["tenant"]) => {
  const s = areasOf(tenant).settings;
  return { enabled: s.enabled as boolean, language: s.language as "ar", dailyBrief: s.dailyBrief as boolean };
};

// Asked before the assistant is switched on, it says so rather than answering.
function whenEnabled(handler: (ctx: Context, caller: ShopCaller) => ReturnType<typeof reply>) {
  return forShop((ctx, caller) =>
    aiSettings(caller.tenant).enabled ? handler(ctx, caller) : refusal(409, "assistant_disabled", "The assistant is switched off for this shop.", "المساعد متوقف لهذا المتجر."),
  );
}

export const assistantRoutes = [
  route("POST", "/api/ai/rules/parse", forShop((ctx) => {
    const said = text(record(ctx.body).text);
    return said.trim() && said.length <= MAX_QUESTION ? reply(parsedRuleSchema, parseRule(said)) : invalidBody("text");
  })),
  route("POST", "/api/ai/assistant", whenEnabled(ask)),
  route("POST", "/api/ai/chat", whenEnabled(chat)),
  route("GET", "/api/ai/conversations", forShop(conversations)),
  route("GET", "/api/ai/conversations/{x}/messages", forShop(messages)),
  route("GET", "/api/ai/memory", forShop((_ctx, { tenant }) => reply(memoryListSchema, { items: areasOf(tenant).memory }))),
  route("POST", "/api/ai/memory", forShop(remember)),
  route("DELETE", "/api/ai/memory", forShop(forget)),
  route("DELETE", "/api/ai/memory/{x}", forShop(forget)),
  route("GET", "/api/ai/settings", forShop((_ctx, { tenant }) => reply(aiSettingsSchema, aiSettings(tenant)))),
  route("PUT", "/api/ai/settings", forShop(saveSettings)),
  route("GET", "/api/ai/agents", forShop((_ctx, { tenant }) => reply(agentListSchema, { agents: areasOf(tenant).agents.map(({ grants: _, ...a }) => a) }))),
  route("POST", "/api/ai/agents", forShop(createAgent)),
  route("GET", "/api/ai/agents/{x}/grants", withAgent((_ctx, agent) => reply(grantsSchema, { agentUid: agent.uid, grants: agent.grants }))),
  route("PUT", "/api/ai/agents/{x}/grants", saveGrants),
  route("GET", "/api/ai/agents/{x}/tools", withAgent((_ctx, agent) => reply(toolListSchema, { tools: TOOLS.map((name) => ({ name, granted: agent.grants.includes(name) })) }))),
  route("POST", "/api/ai/brief/refresh", whenEnabled(brief)),
  route("GET", "/api/ai/teaser", forShop(() => reply(teaserSchema, { textAr: "اسألني عن مبيعات اليوم.", textEn: "Ask me about today's sales." }))),
  route("POST", "/api/ai/intents/{x}/outcome", forShop(outcome)),
];
