import { z } from "zod";
import { instant, uid } from "./common";

// The shop's assistant: questions about its own synced data, conversations, memory and agents.
export const assistantAnswerSchema = z.object({
  answered: z.boolean(),
  intent: z.string().nullable(),
  intentUid: z.string().nullable(),
  textAr: z.string(),
  textEn: z.string(),
  data: z.record(z.string(), z.unknown()).nullable(),
});
export const conversationSchema = z.object({ uid, title: z.string(), updatedAt: instant });
export const conversationListSchema = z.object({ conversations: z.array(conversationSchema) });
export const chatMessageSchema = z.object({ uid, role: z.enum(["user", "assistant"]), text: z.string(), at: instant });
export const messageListSchema = z.object({ messages: z.array(chatMessageSchema) });
export const chatAnswerSchema = z.object({ conversationUid: uid, reply: chatMessageSchema, answer: assistantAnswerSchema });
export const memorySchema = z.object({ uid, text: z.string().min(1), createdAt: instant });
export const memoryListSchema = z.object({ items: z.array(memorySchema) });
export const clearedSchema = z.object({ removed: z.number().int().nonnegative() });
export const aiSettingsSchema = z.object({ enabled: z.boolean(), language: z.enum(["ar", "en"]), dailyBrief: z.boolean() });
export const agentSchema = z.object({ uid, name: z.string().min(1), purpose: z.string(), createdAt: instant });
export const agentListSchema = z.object({ agents: z.array(agentSchema) });
export const grantsSchema = z.object({ agentUid: uid, grants: z.array(z.string()) });
export const toolListSchema = z.object({ tools: z.array(z.object({ name: z.string(), granted: z.boolean() })) });
export const briefSchema = z.object({ textAr: z.string(), textEn: z.string(), refreshedAt: instant });
export const teaserSchema = z.object({ textAr: z.string(), textEn: z.string() });
export const outcomeSchema = z.object({ intentUid: uid, outcome: z.enum(["accepted", "dismissed", "done"]) });
