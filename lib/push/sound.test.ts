import { armNotificationSound, playNotificationSound, setAudioContextFactory } from './sound';

// A Web Audio context that records what is scheduled on it.
function fakeAudioContext(initialState: 'running' | 'suspended', resumeTo: 'running' | 'suspended' = 'running') {
  const events: string[] = [];
  const param = (name: string) => ({
    setValueAtTime: (value: number, time: number) => events.push(`${name} set ${value} @${time.toFixed(3)}`),
    exponentialRampToValueAtTime: (value: number, time: number) => events.push(`${name} ramp ${value} @${time.toFixed(3)}`),
  });
  let n = 0;
  const context = {
    state: initialState as string,
    currentTime: 10,
    destination: 'speakers',
    resume: jest.fn(async () => {
      context.state = resumeTo;
    }),
    createOscillator: () => {
      const id = `osc${++n}`;
      const oscillator = {
        type: '',
        frequency: param(`${id}.frequency`),
        connect: () => undefined,
        start: (t: number) => events.push(`${id} start @${t.toFixed(3)}`),
        stop: (t: number) => events.push(`${id} stop @${t.toFixed(3)} ${oscillator.type}`),
      };
      return oscillator;
    },
    createGain: () => ({ gain: param(`gain${n}`), connect: () => undefined }),
  };
  return { context, events };
}

afterEach(() => setAudioContextFactory(undefined));

test('the chime: 880 Hz at t for 0.11 s, then 1318.5 Hz at t+0.09 for 0.16 s, each rising to 0.12 in 0.015 s and falling back', async () => {
  const { context, events } = fakeAudioContext('running');
  setAudioContextFactory(() => context);
  await expect(playNotificationSound()).resolves.toBe(true);
  expect(events).toEqual([
    'osc1.frequency set 880 @10.000',
    'gain1 set 0.0001 @10.000',
    'gain1 ramp 0.12 @10.015',
    'gain1 ramp 0.0001 @10.110',
    'osc1 start @10.000',
    'osc1 stop @10.110 sine',
    'osc2.frequency set 1318.5 @10.090',
    'gain2 set 0.0001 @10.090',
    'gain2 ramp 0.12 @10.105',
    'gain2 ramp 0.0001 @10.250',
    'osc2 start @10.090',
    'osc2 stop @10.250 sine',
  ]);
});

test.each([
  ['a suspended context that resumes plays', 'running', true],
  ['a suspended context that stays suspended (no gesture yet) plays nothing', 'suspended', false],
] as const)('%s', async (_name, resumeTo, played) => {
  const { context, events } = fakeAudioContext('suspended', resumeTo);
  setAudioContextFactory(() => context);
  await expect(playNotificationSound()).resolves.toBe(played);
  expect(context.resume).toHaveBeenCalledTimes(1);
  expect(events.length > 0).toBe(played);
});

test('without Web Audio there is no sound and the answer is false', async () => {
  setAudioContextFactory(() => undefined);
  await expect(playNotificationSound()).resolves.toBe(false);
});

test('the first pointer or key press resumes the context, once', () => {
  const { context } = fakeAudioContext('suspended');
  setAudioContextFactory(() => context);
  const target = new EventTarget();
  armNotificationSound(target as unknown as Window);
  target.dispatchEvent(new Event('keydown'));
  target.dispatchEvent(new Event('pointerdown'));
  expect(context.resume).toHaveBeenCalledTimes(1);
});
